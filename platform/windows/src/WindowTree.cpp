#include "platform/windows/src/WindowTree.h"

#include <algorithm>

#include "platform/core/src/NameFold.h"

namespace {

std::vector<WindowObject*>& SiblingList(WindowObject* w) {
  return w->parent ? w->parent->children : Tree().topLevels;
}

WindowObject* FindInvalid(WindowObject* w) {
  if (!w->visible || w->destroying) return nullptr;
  if (w->hasInvalid) return w;
  for (WindowObject* c : w->children)
    if (WindowObject* found = FindInvalid(c)) return found;
  return nullptr;
}

}  // namespace

WindowTree& Tree() {
  static WindowTree tree;
  return tree;
}

bool IsLiveWindow(HWND window) { return window && Tree().live.count(window) > 0; }

bool IsShown(const WindowObject* w) {
  for (; w; w = w->parent)
    if (!w->visible) return false;
  return true;
}

bool IsDescendant(const WindowObject* w, const WindowObject* ancestor) {
  for (; w; w = w->parent)
    if (w == ancestor) return true;
  return false;
}

int ClientWidth(const WindowObject* w) {
  return std::max(0, w->surface.width - 2 * w->clientOrigin.x);
}

int ClientHeight(const WindowObject* w) {
  return std::max(0, w->surface.height - 2 * w->clientOrigin.y);
}

RECT ClientRect(const WindowObject* w) { return RECT{0, 0, ClientWidth(w), ClientHeight(w)}; }

std::shared_ptr<WindowClass> FindClass(const char16_t* name) {
  if (!name) return nullptr;
  for (auto& c : Tree().classes)
    if (SameName(c->name, name)) return c;
  return nullptr;
}

void Unlink(WindowObject* w) {
  auto& list = SiblingList(w);
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

// Puts the window at the top of its siblings (below the topmost ones for a normal
// top-level window).
void LinkOnTop(WindowObject* w) {
  auto& list = SiblingList(w);
  if (!w->parent && !w->topmost) {
    auto firstTopmost =
        std::find_if(list.begin(), list.end(), [](WindowObject* o) { return o->topmost; });
    list.insert(firstTopmost, w);
  } else {
    list.push_back(w);
  }
}

WindowObject* FirstInvalid() {
  for (WindowObject* w : Tree().topLevels)
    if (WindowObject* found = FindInvalid(w)) return found;
  return nullptr;
}

HWND ForegroundWindow() { return IsLiveWindow(Tree().foreground) ? Tree().foreground : nullptr; }

std::vector<HWND> UserTopLevelWindows() {
  std::vector<HWND> result;
  for (WindowObject* w : Tree().topLevels)
    if (!w->system) result.push_back(w);
  return result;
}

HWND FindLocalWindow(const std::u16string* className, const std::u16string* title) {
  auto& list = Tree().topLevels;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    WindowObject* w = *it;
    if (w->system || w->destroying || !w->windowClass) continue;
    if (className && !SameName(w->windowClass->name, *className)) continue;
    if (title && w->title != *title) continue;
    return w;
  }
  return nullptr;
}

RECT WindowScreenRect(HWND window) {
  if (!IsLiveWindow(window)) return RECT{0, 0, 0, 0};
  RECT r = window->rect;
  for (WindowObject* p = window->parent; p; p = p->parent) {
    LONG dx = p->rect.left + p->clientOrigin.x, dy = p->rect.top + p->clientOrigin.y;
    r = RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
  }
  return r;
}
