// Windows: classes, the tree's changes, painting and capture. The tree itself is
// WindowTree.cpp's, the queue and timers MessageQueue.cpp's, and the screen they
// make ScreenComposition.cpp's.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/core/src/DeviceState.h"
#include "platform/core/src/Host.h"
#include "platform/core/src/ResourceObjects.h"
#include "platform/DeviceConfig.h"
#include "platform/drawing/src/GdiRegistry.h"
#include "platform/drawing/src/WindowSurface.h"
#include "platform/Window.h"
#include "platform/windows/src/MessageQueue.h"
#include "platform/windows/src/RuntimeWindows.h"
#include "platform/windows/src/ScreenComposition.h"
#include "platform/windows/src/WindowTree.h"

namespace {

// A side longer than this is cut, so a huge size cannot allocate without bound.
constexpr int MaxWindowSide = 4096;
// Positions beyond this are cut, so that no sum of coordinates can overflow.
constexpr int MaxPosition = 4 * MaxWindowSide;

// What the rooms above ask to be told of.
struct WindowHooks {
  HWND titleWindow = nullptr;
  void (*topLevelMade)() = nullptr;
};

WindowHooks& Hooks() {
  static WindowHooks hooks;
  return hooks;
}

uint32_t ColorToPixel(COLORREF c) {
  return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

uint32_t* Row(BitmapObject& b, int y) {
  return reinterpret_cast<uint32_t*>(b.bits + size_t(y) * size_t(b.stride));
}

// Fills a rectangle of surface pixels (already clipped to the surface).
void FillSurface(BitmapObject& b, RECT r, uint32_t pixel) {
  r = Intersect(r, RECT{0, 0, b.width, b.height});
  for (int y = r.top; y < r.bottom; ++y) std::fill(Row(b, y) + r.left, Row(b, y) + r.right, pixel);
}

void DrawFrame(WindowObject* w) {
  if (!(w->style & WS_BORDER)) return;
  BitmapObject& b = w->surface;
  FillSurface(b, RECT{0, 0, b.width, 1}, 0);
  FillSurface(b, RECT{0, b.height - 1, b.width, b.height}, 0);
  FillSurface(b, RECT{0, 0, 1, b.height}, 0);
  FillSurface(b, RECT{b.width - 1, 0, b.width, b.height}, 0);
}

uint32_t BackgroundPixel(const WindowObject* w) {
  HBRUSH brush = w->windowClass ? w->windowClass->background : nullptr;
  if (brush && brush->kind == GdiKind::Brush) return ColorToPixel(brush->color);
  return 0;
}

// Gives the window a surface of its new size; what overlaps keeps its pixels, the
// rest shows the class background until the window paints it.
void SizeSurface(WindowObject* w, int width, int height) {
  BitmapObject& b = w->surface;
  if (b.width == width && b.height == height && !b.storage.empty()) return;
  PixelStorage old;
  old.swap(b.storage);
  int oldWidth = b.width, oldHeight = b.height, oldStride = b.stride;
  b.kind = GdiKind::Bitmap;
  b.bitsPerPixel = 32;
  b.width = width;
  b.height = height;
  b.stride = width * 4;
  if (!b.storage.Allocate(size_t(std::max(1, width * height)) * 4)) throw std::bad_alloc();
  b.bits = b.storage.data();
  // The storage starts black: a black background leaves its pages untouched.
  if (const uint32_t background = BackgroundPixel(w); background != 0)
    FillSurface(b, RECT{0, 0, width, height}, background);
  int copyWidth = std::min(width, oldWidth), copyHeight = std::min(height, oldHeight);
  for (int y = 0; y < copyHeight; ++y)
    std::memcpy(Row(b, y), old.data() + size_t(y) * size_t(oldStride), size_t(copyWidth) * 4);
  bool border = (w->style & WS_BORDER) && width >= 2 && height >= 2;
  w->clientOrigin = border ? POINT{1, 1} : POINT{0, 0};
  if (border) DrawFrame(w);
}

void NotifyTitle() {
  HWND fg = Tree().foreground;
  if (HWND bar = Hooks().titleWindow; IsLiveWindow(bar)) InvalidateRect(bar, nullptr, FALSE);
  CurrentHost().TitleChanged(fg ? fg->title : std::u16string());
  // The foreground window's class icon, largest picture first; a window without
  // one leaves the icon as it was.
  HICON icon = fg && fg->windowClass ? fg->windowClass->icon : nullptr;
  if (icon && !icon->images.empty()) {
    const IconImage& largest = icon->images.front();
    if (largest.width == largest.height &&
        largest.pixels.size() == size_t(largest.width) * size_t(largest.height))
      CurrentHost().IconChanged(largest.pixels.data(), largest.width);
  }
}

void Activate(HWND next) {
  WindowTree& s = Tree();
  HWND previous = s.foreground;
  if (next && !next->parent) {
    Unlink(next);
    LinkOnTop(next);
    NoteScreenChanged();
  }
  if (previous == next) return;
  s.foreground = next;
  if (previous && IsLiveWindow(previous))
    SendMessageW(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(next));
  if (next && IsLiveWindow(next))
    SendMessageW(next, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
  NotifyTitle();
}

// The window that becomes foreground when the foreground one goes away.
HWND NextForeground(HWND leaving) {
  auto& list = Tree().topLevels;
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (*it != leaving && !(*it)->system && (*it)->visible && !(*it)->destroying) return *it;
  return nullptr;
}

// Adds a part of the client area (already within it) to the update region.
void AddInvalid(WindowObject* w, const RECT& r, bool erase) {
  if (IsEmpty(r)) return;
  if (!w->hasInvalid) w->invalid = RectRegion();
  w->invalid.Add(r);
  w->hasInvalid = true;
  w->erase = w->erase || erase;
}

void InvalidateWhole(WindowObject* w, bool erase) { AddInvalid(w, ClientRect(w), erase); }

void SendSize(WindowObject* w) {
  SendMessageW(w, WM_SIZE, 0, MAKELPARAM(ClientWidth(w), ClientHeight(w)));
}

void FreeWindow(WindowObject* w) {
  WindowTree& s = Tree();
  if (w->windowClass) --w->windowClass->windows;
  DetachTargetDcs(&w->surface);
  s.live.erase(w);
  delete w;
}

HWND ChildFromPoint(WindowObject* w, POINT p, POINT at) {
  POINT client{at.x + w->clientOrigin.x, at.y + w->clientOrigin.y};
  RECT clientRect{client.x, client.y, client.x + ClientWidth(w), client.y + ClientHeight(w)};
  if (PtInRect(&clientRect, p)) {
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
      WindowObject* c = *it;
      if (!c->visible) continue;
      RECT r{client.x + c->rect.left, client.y + c->rect.top, client.x + c->rect.right,
             client.y + c->rect.bottom};
      if (PtInRect(&r, p)) return ChildFromPoint(c, p, POINT{r.left, r.top});
    }
  }
  return w;
}

bool WindowSurfaceTarget(HWND window, BitmapObject** surface, POINT* clientOrigin, RECT* clip) {
  if (!IsLiveWindow(window)) return false;
  if (surface) *surface = &window->surface;
  if (clientOrigin) *clientOrigin = window->clientOrigin;
  if (clip)
    *clip = RECT{window->clientOrigin.x, window->clientOrigin.y,
                 window->clientOrigin.x + ClientWidth(window),
                 window->clientOrigin.y + ClientHeight(window)};
  return true;
}

HWND MakeWindow(const std::shared_ptr<WindowClass>& windowClass, WNDPROC proc, LPCWSTR title,
                DWORD style, DWORD exStyle, RECT rect, WindowObject* parent, HINSTANCE instance,
                bool system, bool topmost) {
  ConnectWindowSurfaces({WindowSurfaceTarget, NoteSurfaceDrawn});
  auto* w = new WindowObject;
  w->windowClass = windowClass;
  if (windowClass) ++windowClass->windows;
  w->proc = proc;
  w->title = title ? std::u16string(title) : std::u16string();
  w->style = style;
  w->exStyle = exStyle;
  w->rect = rect;
  w->parent = parent;
  w->instance = instance;
  w->system = system;
  w->topmost = topmost;
  SizeSurface(w, rect.right - rect.left, rect.bottom - rect.top);
  Tree().live.insert(w);
  LinkOnTop(w);
  return w;
}

bool PaintTree(WindowObject* w) {
  bool painted = false;
  if (!IsLiveWindow(w) || !IsShown(w)) return false;
  if (w->hasInvalid) {
    MSG m{w, WM_PAINT, 0, 0, DWORD(CurrentHost().NowMs()), LastInputPoint()};
    DispatchMessageW(&m);
    painted = true;
  }
  if (!IsLiveWindow(w)) return painted;
  for (WindowObject* c : std::vector<WindowObject*>(w->children)) painted = PaintTree(c) || painted;
  return painted;
}

RectRegion UpdateRegion(const WindowObject* w) { return w->hasInvalid ? w->invalid : RectRegion(); }

}  // namespace

HWND CreateSystemWindow(WNDPROC proc, const RECT& screenRect, bool topmost) {
  HWND w =
      MakeWindow(nullptr, proc, u"", WS_VISIBLE, 0, screenRect, nullptr, nullptr, true, topmost);
  w->visible = true;
  InvalidateWhole(w, false);
  NoteScreenChanged();
  return w;
}

void SetWindowRectQuiet(HWND window, const RECT& rect) {
  if (!IsLiveWindow(window)) return;
  window->rect = rect;
  SizeSurface(window, std::max<LONG>(0, rect.right - rect.left),
              std::max<LONG>(0, rect.bottom - rect.top));
  InvalidateWhole(window, false);
  NoteScreenChanged();
}

void SetTitleWindow(HWND window) { Hooks().titleWindow = window; }

void SetTopLevelWindowHook(void (*made)()) { Hooks().topLevelMade = made; }

void ResetWindows() {
  WindowTree& s = Tree();
  for (WindowObject* w : std::vector<WindowObject*>(s.live.begin(), s.live.end())) {
    DetachTargetDcs(&w->surface);
    delete w;
  }
  s = WindowTree{};
  Hooks() = WindowHooks{};
  ResetMessageQueue();
  ResetComposition();
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpszClassName[0] || !wc->lpfnWndProc) return 0;
  if (FindClass(wc->lpszClassName)) return 0;
  auto c = std::make_shared<WindowClass>();
  c->name = wc->lpszClassName;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->instance = wc->hInstance;
  c->background = wc->hbrBackground;
  c->icon = wc->hIcon;
  Tree().classes.push_back(c);
  return Tree().nextAtom++;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  auto c = FindClass(className);
  if (!c || c->windows > 0) return FALSE;
  auto& list = Tree().classes;
  list.erase(std::remove(list.begin(), list.end(), c), list.end());
  return TRUE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU, HINSTANCE instance, void* param) {
  auto windowClass = FindClass(className);
  if (!windowClass) return nullptr;
  if (parent && !IsLiveWindow(parent)) return nullptr;
  if ((style & WS_CHILD) && !parent) return nullptr;
  ScreenShape screen = CurrentScreen();
  if (!parent) {
    if (x == CW_USEDEFAULT) {
      x = 0;
      y = DeviceBarHeight();
    }
    if (width == CW_USEDEFAULT) {
      width = screen.width;
      height = screen.height - DeviceBarHeight();
    }
  } else {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
  }
  width = std::clamp(width, 0, MaxWindowSide);
  height = std::clamp(height, 0, MaxWindowSide);
  x = std::clamp(x, -MaxPosition, MaxPosition);
  y = std::clamp(y, -MaxPosition, MaxPosition);
  HWND w = MakeWindow(windowClass, windowClass->proc, title, style & ~WS_VISIBLE, exStyle,
                      RECT{x, y, x + width, y + height}, parent, instance, false, false);
  if (w->proc(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
    DestroyWindow(w);
    return nullptr;
  }
  if (!IsLiveWindow(w)) return nullptr;
  SendSize(w);
  if (!IsLiveWindow(w)) return nullptr;
  if (style & WS_VISIBLE) ShowWindow(w, SW_SHOW);
  if (!parent && Hooks().topLevelMade) Hooks().topLevelMade();
  return IsLiveWindow(w) ? w : nullptr;
}

BOOL DestroyWindow(HWND window) {
  if (!IsLiveWindow(window) || window->destroying) return FALSE;
  WindowTree& s = Tree();
  window->destroying = true;
  for (WindowObject* child : std::vector<WindowObject*>(window->children)) DestroyWindow(child);
  if (s.capture && IsDescendant(s.capture, window)) s.capture = nullptr;
  if (window->proc) window->proc(window, WM_DESTROY, 0, 0);
  if (!IsLiveWindow(window)) return TRUE;
  for (WindowObject* child : std::vector<WindowObject*>(window->children)) DestroyWindow(child);
  if (s.capture && IsDescendant(s.capture, window)) s.capture = nullptr;
  KillWindowTimers(window);
  Unlink(window);
  bool wasForeground = s.foreground == window;
  if (wasForeground) s.foreground = nullptr;
  FreeWindow(window);
  NoteScreenChanged();
  if (wasForeground) {
    HWND next = NextForeground(nullptr);
    if (next)
      Activate(next);
    else
      NotifyTitle();
  }
  return TRUE;
}

BOOL IsWindow(HWND window) { return IsLiveWindow(window) ? TRUE : FALSE; }

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  if (!IsLiveWindow(window)) return FALSE;
  width = std::clamp(width, 0, MaxWindowSide);
  height = std::clamp(height, 0, MaxWindowSide);
  x = std::clamp(x, -MaxPosition, MaxPosition);
  y = std::clamp(y, -MaxPosition, MaxPosition);
  bool resized = width != window->rect.right - window->rect.left ||
                 height != window->rect.bottom - window->rect.top;
  window->rect = RECT{x, y, x + width, y + height};
  NoteScreenChanged();
  if (resized) {
    SizeSurface(window, width, height);
    UINT classStyle = window->windowClass ? window->windowClass->style : 0;
    if (repaint || (classStyle & (CS_HREDRAW | CS_VREDRAW))) InvalidateWhole(window, true);
    SendSize(window);
  } else if (repaint) {
    InvalidateWhole(window, true);
  }
  return TRUE;
}

BOOL ShowWindow(HWND window, int command) {
  if (!IsLiveWindow(window)) return FALSE;
  bool was = window->visible;
  bool show = command != SW_HIDE;
  window->visible = show;
  NoteScreenChanged();
  if (show && !was) InvalidateWhole(window, true);
  if (!window->parent && !window->system) {
    if (show)
      Activate(window);
    else if (Tree().foreground == window)
      Activate(NextForeground(window));
  }
  return was ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window) {
  if (!IsLiveWindow(window)) return FALSE;
  if (PaintTree(window)) PresentIfChanged(true);
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  if (!IsLiveWindow(window) || !rect) return FALSE;
  *rect = WindowScreenRect(window);
  return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  if (!IsLiveWindow(window) || !rect) return FALSE;
  *rect = ClientRect(window);
  return TRUE;
}

HWND GetParent(HWND window) { return IsLiveWindow(window) ? window->parent : nullptr; }

HWND WindowFromPoint(POINT p) {
  auto& list = Tree().topLevels;
  for (int pass = 0; pass < 2; ++pass)
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      WindowObject* w = *it;
      if (!w->visible || w->topmost != (pass == 0)) continue;
      if (PtInRect(&w->rect, p)) return ChildFromPoint(w, p, POINT{w->rect.left, w->rect.top});
    }
  return nullptr;
}

int GetWindowTextW(HWND window, LPWSTR buffer, int capacity) {
  if (!IsLiveWindow(window) || !buffer || capacity <= 0) return 0;
  size_t n = std::min(window->title.size(), size_t(capacity - 1));
  std::copy_n(window->title.data(), n, buffer);
  buffer[n] = 0;
  return int(n);
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
  if (!IsLiveWindow(window)) return FALSE;
  return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")) ? TRUE
                                                                                          : FALSE;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsLiveWindow(window)) return 0;
  switch (message) {
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      HBRUSH brush = window->windowClass ? window->windowClass->background : nullptr;
      if (!brush || brush->kind != GdiKind::Brush || !IsLiveDc(dc) || !dc->target) return 0;
      for (const RECT& part : dc->clip) FillSurface(*dc->target, part, ColorToPixel(brush->color));
      return 1;
    }
    case WM_PAINT: window->hasInvalid = false; return 0;
    case WM_SETTEXT:
      window->title = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
      if (Tree().foreground == window) NotifyTitle();
      return TRUE;
    default: return 0;
  }
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  if (!window) {
    for (WindowObject* w : Tree().live) InvalidateWhole(w, erase);
    return TRUE;
  }
  if (!IsLiveWindow(window)) return FALSE;
  RECT client = ClientRect(window);
  AddInvalid(window, rect ? Intersect(*rect, client) : client, erase);
  return TRUE;
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL) {
  if (!IsLiveWindow(window)) return FALSE;
  RECT invalid = UpdateRegion(window).Bounds();
  if (rect) *rect = invalid;
  return IsEmpty(invalid) ? FALSE : TRUE;
}

int GetUpdateRgn(HWND window, HRGN region, BOOL) {
  if (!IsLiveWindow(window) || !IsLiveGdiObject(region, GdiKind::Region)) return 0;
  region->region = UpdateRegion(window);
  return region->region.Kind();
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  if (!IsLiveWindow(window) || !paint) return nullptr;
  NotePaintBegun();
  const RectRegion invalid = UpdateRegion(window);
  bool erase = window->hasInvalid && window->erase;
  window->hasInvalid = false;
  window->erase = false;
  HDC dc = CreateTargetDc(window, &window->surface, window->clientOrigin,
                          invalid.Moved(window->clientOrigin.x, window->clientOrigin.y));
  if (!dc) return nullptr;
  *paint = PAINTSTRUCT{};
  paint->hdc = dc;
  paint->rcPaint = invalid.Bounds();
  paint->fErase = FALSE;
  if (erase)
    paint->fErase =
        SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
  if (!paint || !paint->hdc) return FALSE;
  DestroyTargetDc(paint->hdc);
  return TRUE;
}

HWND SetCapture(HWND window) {
  HWND previous = Tree().capture;
  if (IsLiveWindow(window)) Tree().capture = window;
  return IsLiveWindow(previous) ? previous : nullptr;
}

BOOL ReleaseCapture() {
  Tree().capture = nullptr;
  return TRUE;
}

HWND GetCapture() { return IsLiveWindow(Tree().capture) ? Tree().capture : nullptr; }

BOOL PtInRect(const RECT* rect, POINT p) {
  if (!rect) return FALSE;
  return p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  *out = Intersect(*a, *b);
  return IsEmpty(*out) ? FALSE : TRUE;
}
