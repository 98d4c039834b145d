// Windows, the message queue, painting, capture, timers and accelerators.
// Retrieval order, as a device program expects: posted and input messages first,
// then WM_QUIT, then WM_PAINT for a shown window with an invalid region (parents
// before children), then WM_TIMER for the earliest due timer (a timer that keeps
// being due is fired once per retrieval and rescheduled from the current time).
#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <unordered_set>

#include "platform/Device.h"
#include "platform/src/DeviceState.h"
#include "platform/src/GdiRegistry.h"
#include "platform/src/Host.h"
#include "platform/src/ResourceObjects.h"
#include "platform/src/SingleInstance.h"
#include "platform/src/WindowSurface.h"
#include "platform/src/WindowTree.h"
#include "platform/Window.h"

namespace {

// A side longer than this is cut, so a huge size cannot allocate without bound.
constexpr int MaxWindowSide = 4096;
// Positions beyond this are cut, so that no sum of coordinates can overflow.
constexpr int MaxPosition = 4 * MaxWindowSide;
// The shortest timer period; a period of 0 would fire on every retrieval.
constexpr UINT MinTimerMs = 10;

// A message with the control key's state at the time it was queued. TakeMessage copies that state
// to controlDown when it removes a key or character message, so accelerators see the key as it was
// then, not as it is now.
struct QueuedMessage {
  MSG msg;
  bool control;
  bool input = false;  // from outside the device (Device.h's input calls)
};

// A running timer, identified by window and id together. The due time is absolute, in the host's
// milliseconds, and order settles ties between equal due times.
struct Timer {
  HWND window;
  UINT_PTR id;
  UINT elapse;
  uint64_t due;
  TIMERPROC callback;
  uint64_t order;
};

// Everything the window code remembers between calls. A window handle is a plain pointer to its
// WindowObject, and membership in live is what tells whether it may be followed.
struct WindowState {
  std::unordered_set<WindowObject*> live;
  std::vector<WindowObject*> topLevels;  // bottom first
  std::vector<std::shared_ptr<WindowClass>> classes;
  // Messages for a window destroyed meanwhile stay here until TakeMessage meets them and drops
  // them.
  std::deque<QueuedMessage> queue;
  std::vector<Timer> timers;
  uint64_t timerOrder = 0;
  UINT_PTR nextTimerId = 1;
  // WM_QUIT is a flag and not a queue entry, so it comes after everything queued, and posting it
  // twice yields one message with the later exit code.
  bool quitPosted = false;
  int quitCode = 0;
  HWND capture = nullptr;
  HWND foreground = nullptr;
  bool screenChanged = true;
  // What changed since the last present, in screen pixels: all of it, or the area.
  bool wholeScreenChanged = true;
  // Used when wholeScreenChanged is false; otherwise the full screen replaces it.
  RectRegion changedArea;
  uint64_t lastPresentMs = 0;
  bool presentedOnce = false;
  bool busyPresentsHeld = false;
  bool controlDown = false;
  // The last stylus position in screen pixels; it fills the point of every message made here, also
  // of those that have nothing to do with the stylus.
  POINT lastPoint{0, 0};
  // Counts BeginPaint calls, so that DispatchMessageW can tell whether a window procedure really
  // painted.
  uint64_t beginPaints = 0;
  ATOM nextAtom = 0xC000;
  int presentedWidth = 0, presentedHeight = 0;  // the shape of the last screen presented
};

// The one shared state, made on first use; ResetWindows returns it to its initial values by
// assigning a fresh one.
WindowState& State() {
  static WindowState state;
  return state;
}

// Compares without regard to case for A to Z only; other letters must match exactly. The final
// test refuses a b that is merely the beginning of a.
bool SameClassName(const std::u16string& a, const char16_t* b) {
  size_t n = 0;
  for (; b[n]; ++n) {
    if (n >= a.size()) return false;
    char16_t x = a[n], y = b[n];
    if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
    if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
    if (x != y) return false;
  }
  return n == a.size();
}

std::shared_ptr<WindowClass> FindClass(const char16_t* name) {
  if (!name) return nullptr;
  for (auto& c : State().classes)
    if (SameClassName(c->name, name)) return c;
  return nullptr;
}

// A COLORREF holds red in its lowest byte, a surface pixel holds blue there: RGB(255, 128, 0) is
// 0x0080FF and becomes 0xFF8000.
uint32_t ColorToPixel(COLORREF c) {
  return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

// The frame takes the same width on both sides, so twice the client origin comes off: a bordered
// window 100 wide has a client width of 98.
int ClientWidth(const WindowObject* w) {
  return std::max(0, w->surface.width - 2 * w->clientOrigin.x);
}
int ClientHeight(const WindowObject* w) {
  return std::max(0, w->surface.height - 2 * w->clientOrigin.y);
}
RECT ClientRect(const WindowObject* w) { return RECT{0, 0, ClientWidth(w), ClientHeight(w)}; }

uint32_t* Row(BitmapObject& b, int y) {
  return reinterpret_cast<uint32_t*>(b.bits + size_t(y) * size_t(b.stride));
}

// Fills a rectangle of surface pixels (already clipped to the surface).
void FillSurface(BitmapObject& b, RECT r, uint32_t pixel) {
  // The loop below has no bounds check of its own, so this cut is what keeps writes inside the
  // surface, for instance when DefWindowProcW passes parts of a clip.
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

// Gives black when the window has no class or the class has no brush, as with the runtime's own
// windows.
uint32_t BackgroundPixel(const WindowObject* w) {
  HBRUSH brush = w->windowClass ? w->windowClass->background : nullptr;
  if (brush && brush->kind == GdiKind::Brush) return ColorToPixel(brush->color);
  return 0;
}

// Gives the window a surface of its new size; what overlaps keeps its pixels, the
// rest shows the class background until the window paints it.
void SizeSurface(WindowObject* w, int width, int height) {
  BitmapObject& b = w->surface;
  // The storage test matters for a new window: it has no pixels yet and must get a buffer whatever
  // its size.
  if (b.width == width && b.height == height && !b.storage.empty()) return;
  std::vector<uint8_t> old;
  old.swap(b.storage);
  int oldWidth = b.width, oldHeight = b.height, oldStride = b.stride;
  b.kind = GdiKind::Bitmap;
  b.bitsPerPixel = 32;
  b.width = width;
  b.height = height;
  b.stride = width * 4;
  // At least one pixel is allocated, so that bits points at real memory and the emptiness test
  // above holds for a window of size 0 too.
  b.storage.assign(size_t(std::max(1, width * height)) * 4, 0);
  b.bits = b.storage.data();
  FillSurface(b, RECT{0, 0, width, height}, BackgroundPixel(w));
  // Only the common top-left part is copied, row by row, because the old and new strides differ.
  // Going from 100x50 to 80x60 keeps 80x50 pixels.
  int copyWidth = std::min(width, oldWidth), copyHeight = std::min(height, oldHeight);
  for (int y = 0; y < copyHeight; ++y)
    std::memcpy(Row(b, y), old.data() + size_t(y) * size_t(oldStride), size_t(copyWidth) * 4);
  // A frame needs two pixels each way. A smaller window goes without one, and its client area then
  // starts at 0, 0.
  bool border = (w->style & WS_BORDER) && width >= 2 && height >= 2;
  w->clientOrigin = border ? POINT{1, 1} : POINT{0, 0};
  if (border) DrawFrame(w);
}

// A window counts as shown only if its whole chain of parents is visible too.
bool IsShown(const WindowObject* w) {
  for (; w; w = w->parent)
    if (!w->visible) return false;
  return true;
}

// A window counts as its own descendant, which the message filter and the release of the capture
// rely on.
bool IsDescendant(const WindowObject* w, const WindowObject* ancestor) {
  for (; w; w = w->parent)
    if (w == ancestor) return true;
  return false;
}

std::vector<WindowObject*>& SiblingList(WindowObject* w) {
  return w->parent ? w->parent->children : State().topLevels;
}

void Unlink(WindowObject* w) {
  auto& list = SiblingList(w);
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

// Puts the window at the top of its siblings (below the topmost ones for a normal
// top-level window).
void LinkOnTop(WindowObject* w) {
  auto& list = SiblingList(w);
  // Keeps the rule that the topmost windows form the end of the top-level list. With normal A, B
  // and topmost T, a new normal window C gives A, B, C, T. Children have no such split and simply
  // go last.
  if (!w->parent && !w->topmost) {
    auto firstTopmost =
        std::find_if(list.begin(), list.end(), [](WindowObject* o) { return o->topmost; });
    list.insert(firstTopmost, w);
  } else {
    list.push_back(w);
  }
}

// Tells the top bar and the host about the foreground window's title. It must run whenever the
// foreground window or its title changes; with no foreground window the title is empty.
void NotifyTitle() {
  HWND fg = State().foreground;
  if (HWND bar = DeviceTopBar()) InvalidateRect(bar, nullptr, FALSE);
  CurrentHost().TitleChanged(fg ? fg->title : std::u16string());
  // The foreground window's class icon, largest picture first; a window without
  // one leaves the icon as it was.
  HICON icon = fg && fg->windowClass ? fg->windowClass->icon : nullptr;
  if (icon && !icon->images.empty()) {
    // The host receives bare pixels and a single side length, so a picture that is not square, or
    // whose pixel count does not fit its size, is not passed on.
    const IconImage& largest = icon->images.front();
    if (largest.width == largest.height &&
        largest.pixels.size() == size_t(largest.width) * size_t(largest.height))
      CurrentHost().IconChanged(largest.pixels.data(), largest.width);
  }
}

void Activate(HWND next) {
  WindowState& s = State();
  HWND previous = s.foreground;
  // Raising comes before the comparison with the previous window, so activating the window that is
  // already foreground still brings it to the top, only without messages.
  if (next && !next->parent) {
    Unlink(next);
    LinkOnTop(next);
    NoteScreenChanged();
  }
  if (previous == next) return;
  // Set before the messages go out, so both window procedures already see the new foreground
  // window. Either may destroy windows while handling WM_ACTIVATE, hence the fresh liveness test
  // before each message.
  s.foreground = next;
  if (previous && IsLiveWindow(previous))
    SendMessageW(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(next));
  if (next && IsLiveWindow(next))
    SendMessageW(next, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
  NotifyTitle();
}

// The window that becomes foreground when the foreground one goes away.
HWND NextForeground(HWND leaving) {
  // Searches from the top of the stack down, passing over the runtime's own windows, hidden ones
  // and those being destroyed. ShowWindow names the window it hides; DestroyWindow passes null
  // because its window is already unlinked.
  auto& list = State().topLevels;
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (*it != leaving && !(*it)->system && (*it)->visible && !(*it)->destroying) return *it;
  return nullptr;
}

// Adds a part of the client area (already within it) to the update region.
void AddInvalid(WindowObject* w, const RECT& r, bool erase) {
  // An empty part sets no flag, so a window without any client area is never asked to paint.
  if (IsEmpty(r)) return;
  // Painting clears only the flag and leaves the old region behind; it has to be emptied here, or
  // parts already painted would come back.
  if (!w->hasInvalid) w->invalid = RectRegion();
  w->invalid.Add(r);
  w->hasInvalid = true;
  w->erase = w->erase || erase;
}

void InvalidateWhole(WindowObject* w, bool erase) { AddInvalid(w, ClientRect(w), erase); }

void SendSize(WindowObject* w) {
  SendMessageW(w, WM_SIZE, 0, MAKELPARAM(ClientWidth(w), ClientHeight(w)));
}

// The last step of destruction: the window must already be out of its sibling list. Contexts
// drawing on the surface are detached while it still exists, and the class's count drops so that
// the class can be unregistered.
void FreeWindow(WindowObject* w) {
  WindowState& s = State();
  if (w->windowClass) --w->windowClass->windows;
  DetachTargetDcs(&w->surface);
  s.live.erase(w);
  delete w;
}

bool MatchesFilter(const MSG& m, HWND filter, UINT low, UINT high) {
  // A window filter also lets through messages for that window's descendants, but not messages
  // without a window.
  if (filter && !(m.hwnd && IsDescendant(m.hwnd, filter))) return false;
  // Both limits at 0 mean no restriction; otherwise both ends of the range are included.
  if ((low || high) && (m.message < low || m.message > high)) return false;
  return true;
}

WindowObject* FindInvalid(WindowObject* w) {
  // A hidden window cuts off its whole subtree. Invalid areas below it are kept and come up once
  // it is shown again.
  if (!w->visible || w->destroying) return nullptr;
  if (w->hasInvalid) return w;
  for (WindowObject* c : w->children)
    if (WindowObject* found = FindInvalid(c)) return found;
  return nullptr;
}

WindowObject* FirstInvalid() {
  for (WindowObject* w : State().topLevels)
    if (WindowObject* found = FindInvalid(w)) return found;
  return nullptr;
}

// Timers fire in due order; equal due times in the order they were set.
Timer* EarliestTimer() {
  // The pointer leads into the timer vector and is valid only until a timer is added or removed.
  Timer* best = nullptr;
  for (Timer& t : State().timers)
    if (!best || t.due < best->due || (t.due == best->due && t.order < best->order)) best = &t;
  return best;
}

// Where composed pixels go: screen pixel (x, y) of area is origin[(y - area.top) *
// stride + (x - area.left)].
struct Canvas {
  uint32_t* origin;
  size_t stride;
  RECT area;
};

// Copies the window's own pixels, then its children over them in list order, so later siblings
// cover earlier ones. The point is the window's top-left corner on the screen.
void BlitSurface(const Canvas& canvas, const WindowObject* w, POINT at, RECT clip) {
  clip = Intersect(clip, canvas.area);
  RECT area = Intersect(clip, RECT{at.x, at.y, at.x + w->surface.width, at.y + w->surface.height});
  if (!IsEmpty(area) && w->surface.bits) {
    for (int y = area.top; y < area.bottom; ++y) {
      // Both pointers start at the first visible pixel. With the window at x 100, the canvas
      // starting at 110 and the clip at 120, reading begins at column 20 of the surface and
      // writing at column 10 of the canvas.
      const uint32_t* from = reinterpret_cast<const uint32_t*>(
                                 w->surface.bits + size_t(y - at.y) * size_t(w->surface.stride)) +
                             (area.left - at.x);
      uint32_t* to = canvas.origin + size_t(y - canvas.area.top) * canvas.stride +
                     size_t(area.left - canvas.area.left);
      std::memcpy(to, from, size_t(area.right - area.left) * 4);
    }
  }
  RECT client{at.x + w->clientOrigin.x, at.y + w->clientOrigin.y,
              at.x + w->clientOrigin.x + ClientWidth(w),
              at.y + w->clientOrigin.y + ClientHeight(w)};
  // Children are limited to the client area within everything that already limited the parent, so
  // no child can draw over a frame or outside an ancestor.
  RECT childClip = Intersect(clip, client);
  if (IsEmpty(childClip)) return;
  for (const WindowObject* c : w->children)
    if (c->visible)
      BlitSurface(canvas, c, POINT{client.left + c->rect.left, client.top + c->rect.top},
                  childClip);
}

// Finds the deepest visible window under a point that lies within w. Children are tried from the
// top one down, and a point on the frame belongs to w itself, since the client test fails there.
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

// Builds and links a window without sending any message; the callers decide on visibility and on
// what the window procedure hears.
HWND MakeWindow(const std::shared_ptr<WindowClass>& windowClass, WNDPROC proc, LPCWSTR title,
                DWORD style, DWORD exStyle, RECT rect, WindowObject* parent, HINSTANCE instance,
                bool system, bool topmost) {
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
  // Has to follow the class and style assignments, because the surface takes its background from
  // the class and its border from the style.
  SizeSurface(w, rect.right - rect.left, rect.bottom - rect.top);
  State().live.insert(w);
  LinkOnTop(w);
  return w;
}

}  // namespace

// Looks the pointer up without following it, so a handle whose window is gone can be tested too.
bool IsLiveWindow(HWND window) { return window && State().live.count(window) > 0; }

// Gives the clip in surface pixels, not client ones: a bordered window's clip starts at 1, 1.
// Outputs the caller does not want may be null.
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

// Such a window has no class, gets no WM_CREATE or WM_SIZE and does not become foreground by being
// created.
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
  // A rectangle turned inside out gives an empty surface instead of a negative size.
  SizeSurface(window, std::max<LONG>(0, rect.right - rect.left),
              std::max<LONG>(0, rect.bottom - rect.top));
  InvalidateWhole(window, false);
  NoteScreenChanged();
}

HWND ForegroundWindow() { return IsLiveWindow(State().foreground) ? State().foreground : nullptr; }

// Ordered from bottom to top, with hidden windows included.
std::vector<HWND> UserTopLevelWindows() {
  std::vector<HWND> result;
  for (WindowObject* w : State().topLevels)
    if (!w->system) result.push_back(w);
  return result;
}

HWND FindLocalWindow(const std::u16string* className, const std::u16string* title) {
  auto& list = State().topLevels;
  // The uppermost match wins. A null class or title matches any, whereas an empty title matches
  // only a window without a title. Hidden windows are found as well.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    WindowObject* w = *it;
    if (w->system || w->destroying || !w->windowClass) continue;
    if (className && !SameClassName(w->windowClass->name, className->c_str())) continue;
    if (title && w->title != *title) continue;
    return w;
  }
  return nullptr;
}

RECT WindowScreenRect(HWND window) {
  if (!IsLiveWindow(window)) return RECT{0, 0, 0, 0};
  RECT r = window->rect;
  // A child's rectangle is relative to its parent's client area, so each ancestor adds its
  // position and its frame. A child at x 5 in a bordered parent at x 10 stands at 5 + 10 + 1 = 16.
  for (WindowObject* p = window->parent; p; p = p->parent) {
    LONG dx = p->rect.left + p->clientOrigin.x, dy = p->rect.top + p->clientOrigin.y;
    r = RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
  }
  return r;
}

// For changes in position, order, visibility or size, where windows beneath may be uncovered; the
// next present then takes the full screen. Drawing within one window goes through NoteSurfaceDrawn
// and costs only its area.
void NoteScreenChanged() {
  State().screenChanged = true;
  State().wholeScreenChanged = true;
}

// Affects only presents made while the program is busy; the others still go out.
void HoldBusyPresents(bool held) { State().busyPresentsHeld = held; }

// The area is in the window's surface pixels, frame included, and is moved to screen pixels before
// it is recorded.
void NoteSurfaceDrawn(HWND window, const RECT& area) {
  if (!IsLiveWindow(window) || IsEmpty(area)) return;
  WindowState& s = State();
  RECT at = WindowScreenRect(window);
  RECT drawn{at.left + area.left, at.top + area.top, at.left + area.right, at.top + area.bottom};
  s.changedArea.Add(drawn);
  s.screenChanged = true;
}

namespace {

// The screen's pixels inside the canvas composed from the windows' surfaces: black
// where no window is, top-most windows last.
void ComposeArea(const Canvas& canvas) {
  const RECT& area = canvas.area;
  for (int y = area.top; y < area.bottom; ++y)
    std::fill_n(canvas.origin + size_t(y - area.top) * canvas.stride, area.right - area.left, 0u);
  // Both passes walk the same bottom-first list, so windows keep their order within each group.
  for (int pass = 0; pass < 2; ++pass)
    for (WindowObject* w : State().topLevels)
      if (w->visible && w->topmost == (pass == 1))
        BlitSurface(canvas, w, POINT{w->rect.left, w->rect.top}, area);
}

// The screen the host reads: the windows' surfaces as they are when it asks.
class ComposedScreen final : public ScreenPixels {
 public:
  void Compose(const RECT& area, uint32_t* out, size_t stride) const override {
    RECT within = Intersect(area, RECT{0, 0, width, height});
    if (IsEmpty(within)) return;
    // The buffer stands for the whole requested area, even where it leaves the screen. For an area
    // starting at x -2, writing begins two pixels into the row, and the pixels before that stay
    // untouched.
    out += size_t(within.top - area.top) * stride + size_t(within.left - area.left);
    ComposeArea(Canvas{out, stride, within});
  }
};

// The parts of the screen that changed since the last present: all of it for the
// first and for a screen of another shape.
RectRegion TakeChangedParts(int width, int height) {
  WindowState& s = State();
  RECT screen{0, 0, width, height};
  bool sameShape = s.presentedWidth == width && s.presentedHeight == height;
  // Takes the record and clears it, so it must be called once per present: a second call would
  // find nothing left to show.
  RectRegion changed = s.changedArea;
  changed.IntersectWith(screen);
  if (!sameShape || s.wholeScreenChanged) changed = RectRegion::Of(screen);
  s.wholeScreenChanged = false;
  s.changedArea = RectRegion();
  s.presentedWidth = width;
  s.presentedHeight = height;
  return changed;
}

}  // namespace

// The returned object holds the screen's size but no pixels. It is shared by all callers, and each
// call sets its size anew.
const ScreenPixels& ComposedScreenPixels() {
  static ComposedScreen screen;
  ScreenShape shape = CurrentScreen();
  screen.width = shape.width;
  screen.height = shape.height;
  return screen;
}

void PresentIfChanged(bool busy) {
  WindowState& s = State();
  Host& host = CurrentHost();
  if (!host.ShowsFrames() || (busy && s.busyPresentsHeld)) return;
  NoteWindowDcsDrawn();  // a context still held may have drawn since the last present
  if (!s.screenChanged) return;
  uint64_t now = host.NowMs();
  // Leaves before screenChanged is cleared, so a change skipped here is not lost but waits for the
  // next call.
  if (busy && s.presentedOnce && now - s.lastPresentMs < FrameIntervalMs) return;
  s.screenChanged = false;
  ScreenShape shape = CurrentScreen();
  if (shape.width <= 0 || shape.height <= 0) return;
  const RectRegion changed = TakeChangedParts(shape.width, shape.height);
  // What changed may lie wholly off the screen; then there is no frame, and the frame clock stays
  // as it was.
  if (changed.Empty()) return;
  host.Present(ComposedScreenPixels(), changed);
  s.lastPresentMs = now;
  s.presentedOnce = true;
}

// Fills msg with the next message that passes the filter, or returns false without waiting.
// Without remove, the queue, the quit flag and the timers keep their state, so the same message
// can be retrieved again.
bool TakeMessage(MSG* msg, HWND filter, UINT low, UINT high, bool remove) {
  WindowState& s = State();
  uint64_t now = CurrentHost().NowMs();
  for (auto it = s.queue.begin(); it != s.queue.end();) {
    if (it->msg.hwnd && !IsLiveWindow(it->msg.hwnd)) {
      it = s.queue.erase(it);
      continue;
    }
    if (MatchesFilter(it->msg, filter, low, high)) {
      *msg = it->msg;
      if (remove) {
        // The control state follows the messages the program has taken, not those still waiting,
        // since TranslateAcceleratorW runs after retrieval.
        if (it->msg.message == WM_KEYDOWN || it->msg.message == WM_KEYUP ||
            it->msg.message == WM_CHAR)
          s.controlDown = it->control;
        s.queue.erase(it);
      }
      return true;
    }
    ++it;
  }
  // The message range does not hold WM_QUIT back, but a window filter does.
  if (s.quitPosted && !filter) {
    *msg = MSG{nullptr, WM_QUIT, WPARAM(s.quitCode), 0, DWORD(now), s.lastPoint};
    if (remove) s.quitPosted = false;
    return true;
  }
  if ((!low && !high) || (WM_PAINT >= low && WM_PAINT <= high)) {
    // WM_PAINT is made on demand and not removed by taking it: it returns until BeginPaint,
    // DefWindowProcW or DispatchMessageW clears the window's invalid flag.
    if (WindowObject* w = FirstInvalid(); w && (!filter || IsDescendant(w, filter))) {
      *msg = MSG{w, WM_PAINT, 0, 0, DWORD(now), s.lastPoint};
      return true;
    }
  }
  if ((!low && !high) || (WM_TIMER >= low && WM_TIMER <= high)) {
    Timer* t = EarliestTimer();
    if (t && t->due <= now && (!filter || (t->window && IsDescendant(t->window, filter)))) {
      *msg = MSG{t->window,  WM_TIMER,   t->id, reinterpret_cast<LPARAM>(t->callback),
                 DWORD(now), s.lastPoint};
      // Counted from now and not from the old due time, so a late timer does not catch up. One of
      // 100 ms due at 1000 but taken at 1350 is next due at 1450.
      if (remove) t->due = now + t->elapse;
      return true;
    }
  }
  return false;
}

// Gives -1 when no timer runs and 0 when one is already due.
int64_t MillisecondsToNextTimer() {
  Timer* t = EarliestTimer();
  if (!t) return -1;
  uint64_t now = CurrentHost().NowMs();
  return t->due <= now ? 0 : int64_t(t->due - now);
}

void PostInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool control) {
  WindowState& s = State();
  if (message >= WM_MOUSEMOVE && message <= WM_LBUTTONUP) {
    RECT r = WindowScreenRect(window);
    // The message carries client coordinates as signed 16-bit halves. The casts keep a captured
    // drag beyond the left edge negative: 0xFFFB is -5, not 65531.
    s.lastPoint = POINT{r.left + window->clientOrigin.x + int16_t(LOWORD(uintptr_t(lParam))),
                        r.top + window->clientOrigin.y + int16_t(HIWORD(uintptr_t(lParam)))};
  }
  s.queue.push_back(
      QueuedMessage{MSG{window, message, wParam, lParam, DWORD(CurrentHost().NowMs()), s.lastPoint},
                    control, true});
}

bool InputMessageWaiting() {
  const std::deque<QueuedMessage>& queue = State().queue;
  // Messages from PostMessageW do not count, only those queued by PostInputMessage.
  return std::any_of(queue.begin(), queue.end(), [](const QueuedMessage& q) { return q.input; });
}

void ResetWindows() {
  WindowState& s = State();
  // The live set holds children and top-level windows alike, so one flat loop frees them. No
  // WM_DESTROY is sent, so no window procedure runs during the reset.
  for (WindowObject* w : std::vector<WindowObject*>(s.live.begin(), s.live.end())) {
    DetachTargetDcs(&w->surface);
    delete w;
  }
  s = WindowState{};
}

// --- classes ---

ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpszClassName[0] || !wc->lpfnWndProc) return 0;
  // A name can be registered once; since FindClass ignores the case of A to Z, a name differing
  // only in that is refused too.
  if (FindClass(wc->lpszClassName)) return 0;
  auto c = std::make_shared<WindowClass>();
  c->name = wc->lpszClassName;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->instance = wc->hInstance;
  c->background = wc->hbrBackground;
  c->icon = wc->hIcon;
  State().classes.push_back(c);
  return State().nextAtom++;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  auto c = FindClass(className);
  // A class with windows left cannot go. The count rises in MakeWindow and falls in FreeWindow.
  if (!c || c->windows > 0) return FALSE;
  auto& list = State().classes;
  list.erase(std::remove(list.begin(), list.end(), c), list.end());
  return TRUE;
}

// --- windows ---

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU, HINSTANCE instance, void* param) {
  auto windowClass = FindClass(className);
  if (!windowClass) return nullptr;
  if (parent && !IsLiveWindow(parent)) return nullptr;
  if ((style & WS_CHILD) && !parent) return nullptr;
  ScreenShape screen = CurrentScreen();
  // Only x and width are checked for the default value, and each decides for its partner as well:
  // a default x also replaces y, a default width also replaces height. A top-level window then
  // fills the screen below the top bar.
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
  // With sides up to 4096 and positions up to 16384, the far corner is at most at 20480, which
  // leaves ample room for adding up the positions of nested windows.
  x = std::clamp(x, -MaxPosition, MaxPosition);
  y = std::clamp(y, -MaxPosition, MaxPosition);
  // WS_VISIBLE is held back, so the window stays hidden while it handles WM_CREATE and WM_SIZE;
  // ShowWindow reveals it afterwards.
  HWND w = MakeWindow(windowClass, windowClass->proc, title, style & ~WS_VISIBLE, exStyle,
                      RECT{x, y, x + width, y + height}, parent, instance, false, false);
  if (w->proc(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
    DestroyWindow(w);
    return nullptr;
  }
  // The window procedure may destroy its own window during any of these messages, so the handle is
  // tested again before each further use.
  if (!IsLiveWindow(w)) return nullptr;
  SendSize(w);
  if (!IsLiveWindow(w)) return nullptr;
  if (style & WS_VISIBLE) ShowWindow(w, SW_SHOW);
  // The result does not matter here: when another instance already listens, this window works all
  // the same.
  if (!parent && DeviceConfiguration().singleInstance) SingleInstanceListen();
  return IsLiveWindow(w) ? w : nullptr;
}

// Children go first, then the window hears WM_DESTROY while it is still live and linked, and only
// then is it taken apart. A second call for the same window during this is refused through the
// destroying flag.
BOOL DestroyWindow(HWND window) {
  if (!IsLiveWindow(window) || window->destroying) return FALSE;
  WindowState& s = State();
  window->destroying = true;
  // Works on a copy, because destroying a child removes it from the very list being walked.
  for (WindowObject* child : std::vector<WindowObject*>(window->children)) DestroyWindow(child);
  if (s.capture && IsDescendant(s.capture, window)) s.capture = nullptr;
  if (window->proc) window->proc(window, WM_DESTROY, 0, 0);
  if (!IsLiveWindow(window)) return TRUE;
  // The WM_DESTROY handler may have created new children or taken the capture again, so both steps
  // are repeated before the memory goes.
  for (WindowObject* child : std::vector<WindowObject*>(window->children)) DestroyWindow(child);
  if (s.capture && IsDescendant(s.capture, window)) s.capture = nullptr;
  // Timers must go with their window, as they hold its handle; queued messages can stay, since
  // TakeMessage drops them.
  s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                [&](const Timer& t) { return t.window == window; }),
                 s.timers.end());
  Unlink(window);
  bool wasForeground = s.foreground == window;
  if (wasForeground) s.foreground = nullptr;
  FreeWindow(window);
  NoteScreenChanged();
  // Comes after the window is freed, so the next foreground window receives null as the previous
  // one in WM_ACTIVATE.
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
  // Compared with the old rectangle, so this must come before the assignment below. A mere move
  // sends no WM_SIZE and keeps the pixels.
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
  // Only a change from hidden to shown invalidates; showing a window again just raises and
  // activates it.
  if (show && !was) InvalidateWhole(window, true);
  if (!window->parent && !window->system) {
    if (show)
      Activate(window);
    else if (State().foreground == window)
      Activate(NextForeground(window));
  }
  // Reports the visibility before the call, not success.
  return was ? TRUE : FALSE;
}

namespace {
// Paints this window and then its descendants at once, bypassing the queue, and tells whether
// anything was dispatched.
bool PaintTree(WindowObject* w) {
  bool painted = false;
  if (!IsLiveWindow(w) || !IsShown(w)) return false;
  if (w->hasInvalid) {
    MSG m{w, WM_PAINT, 0, 0, DWORD(CurrentHost().NowMs()), State().lastPoint};
    DispatchMessageW(&m);
    painted = true;
  }
  if (!IsLiveWindow(w)) return painted;
  // Painting can change the list of children, so a copy is walked and each entry's liveness is
  // tested on entry. PaintTree stands left of the or, because otherwise the first painted child
  // would keep its siblings from being visited.
  for (WindowObject* c : std::vector<WindowObject*>(w->children)) painted = PaintTree(c) || painted;
  return painted;
}
}  // namespace

BOOL UpdateWindow(HWND window) {
  if (!IsLiveWindow(window)) return FALSE;
  // Lets a program that paints in a long loop without retrieving messages show progress, at most
  // one frame per FrameIntervalMs after the first.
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
  auto& list = State().topLevels;
  // The first pass looks at topmost windows and the second at the rest, each from the top down:
  // the reverse of the order in which ComposeArea draws them.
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
  // One unit is kept for the terminator. A capacity of 5 turns "Settings" into "Sett" and returns
  // 4.
  size_t n = std::min(window->title.size(), size_t(capacity - 1));
  std::copy_n(window->title.data(), n, buffer);
  buffer[n] = 0;
  return int(n);
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
  if (!IsLiveWindow(window)) return FALSE;
  // The title changes by way of a message, so the window procedure can act on it; the text is
  // stored only when WM_SETTEXT reaches DefWindowProcW.
  return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")) ? TRUE
                                                                                          : FALSE;
}

// --- messages ---

BOOL GetMessageW(MSG* msg, HWND window, UINT low, UINT high) {
  if (!msg) return FALSE;
  for (;;) {
    if (TakeMessage(msg, window, low, high, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    // Reached only when nothing can be retrieved, so the screen is brought up to date before the
    // wait rather than after each message.
    PresentIfChanged();
    int64_t wait = MillisecondsToNextTimer();
    if (wait < 0 && DeviceConfiguration().host == HostKind::Headless) {
      // Nothing is queued and no timer runs, and a headless device has no input of
      // its own: waiting would never end, so the loop ends as if quit.
      *msg = MSG{nullptr, WM_QUIT, 0, 0, DWORD(CurrentHost().NowMs()), State().lastPoint};
      return FALSE;
    }
    // A wait that ends early does no harm: the loop looks for a message again and works out the
    // remaining time anew.
    CurrentHost().WaitForInput(wait < 0 ? -1 : int(std::min<int64_t>(wait, INT_MAX)));
  }
}

BOOL PeekMessageW(MSG* msg, HWND window, UINT low, UINT high, UINT remove) {
  if (!msg) return FALSE;
  return TakeMessage(msg, window, low, high, remove & PM_REMOVE) ? TRUE : FALSE;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window && !IsLiveWindow(window)) return FALSE;
  WindowState& s = State();
  // A posted message inherits the control state of the last key message taken and is not marked as
  // input.
  s.queue.push_back(
      QueuedMessage{MSG{window, message, wParam, lParam, DWORD(CurrentHost().NowMs()), s.lastPoint},
                    s.controlDown});
  return TRUE;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Calls the window procedure directly, before anything queued; a window that is gone answers 0.
  if (!IsLiveWindow(window) || !window->proc) return 0;
  return window->proc(window, message, wParam, lParam);
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  // A timer with a callback bypasses the window procedure, so it also works without a window.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam,
                                             DWORD(CurrentHost().NowMs()));
    return 0;
  }
  if (!IsLiveWindow(msg->hwnd)) return 0;
  if (msg->message != WM_PAINT)
    return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  // A window procedure that ignores WM_PAINT must not be asked again and again.
  uint64_t paints = State().beginPaints;
  LRESULT result = SendMessageW(msg->hwnd, WM_PAINT, msg->wParam, msg->lParam);
  // Without this the window would stay invalid and TakeMessage would return WM_PAINT forever,
  // keeping timers from ever being reached.
  if (IsLiveWindow(msg->hwnd) && State().beginPaints == paints) msg->hwnd->hasInvalid = false;
  return result;
}

// Characters arrive as WM_CHAR of their own, so no key is ever translated.
BOOL TranslateMessage(const MSG*) { return FALSE; }

void PostQuitMessage(int exitCode) {
  State().quitPosted = true;
  State().quitCode = exitCode;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsLiveWindow(window)) return 0;
  switch (message) {
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      HBRUSH brush = window->windowClass ? window->windowClass->background : nullptr;
      // Returning 0 reports that nothing was erased, which BeginPaint passes on as fErase, leaving
      // the background to the program.
      if (!brush || brush->kind != GdiKind::Brush || !IsLiveDc(dc) || !dc->target) return 0;
      // The clip is in surface pixels, so it can be filled directly, without adding the client
      // origin.
      for (const RECT& part : dc->clip) FillSurface(*dc->target, part, ColorToPixel(brush->color));
      return 1;
    }
    case WM_PAINT: window->hasInvalid = false; return 0;
    case WM_SETTEXT:
      window->title = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
      if (State().foreground == window) NotifyTitle();
      return TRUE;
    default: return 0;
  }
}

// --- painting ---

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  if (!window) {
    for (WindowObject* w : State().live) InvalidateWhole(w, erase);
    return TRUE;
  }
  if (!IsLiveWindow(window)) return FALSE;
  RECT client = ClientRect(window);
  // The part is cut to the client area first, because AddInvalid relies on that.
  AddInvalid(window, rect ? Intersect(*rect, client) : client, erase);
  return TRUE;
}

namespace {
RectRegion UpdateRegion(const WindowObject* w) { return w->hasInvalid ? w->invalid : RectRegion(); }
}  // namespace

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL) {
  if (!IsLiveWindow(window)) return FALSE;
  RECT invalid = UpdateRegion(window).Bounds();
  if (rect) *rect = invalid;
  return IsEmpty(invalid) ? FALSE : TRUE;
}

int GetUpdateRgn(HWND window, HRGN region, BOOL) {
  if (!IsLiveWindow(window) || !IsLiveGdiObject(region, GdiKind::Region)) return 0;
  // Copies the region in client coordinates and leaves the window invalid, so a program calls this
  // before BeginPaint, which clears it.
  region->region = UpdateRegion(window);
  return region->region.Kind();
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  if (!IsLiveWindow(window) || !paint) return nullptr;
  ++State().beginPaints;
  // The region is copied and the flags cleared before any drawing, so what is invalidated during
  // painting leads to another WM_PAINT instead of being wiped out.
  const RectRegion invalid = UpdateRegion(window);
  bool erase = window->hasInvalid && window->erase;
  window->hasInvalid = false;
  window->erase = false;
  // The context's clip counts from the surface's corner and rcPaint from the client area's: in a
  // bordered window an invalid part at 0, 0 is clipped from 1, 1.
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
  // The context belongs to the paint and ends with it. The invalid area is not touched here, as
  // BeginPaint has already cleared it.
  DestroyTargetDc(paint->hdc);
  return TRUE;
}

// --- capture ---

HWND SetCapture(HWND window) {
  HWND previous = State().capture;
  // A null or dead handle leaves the present capture in place; giving it up takes ReleaseCapture.
  if (IsLiveWindow(window)) State().capture = window;
  return IsLiveWindow(previous) ? previous : nullptr;
}

BOOL ReleaseCapture() {
  State().capture = nullptr;
  return TRUE;
}

HWND GetCapture() { return IsLiveWindow(State().capture) ? State().capture : nullptr; }

BOOL PtInRect(const RECT* rect, POINT p) {
  if (!rect) return FALSE;
  // The right and bottom edges are outside, so a point on the line between two adjoining
  // rectangles belongs to just one of them.
  return p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  *out = Intersect(*a, *b);
  return IsEmpty(*out) ? FALSE : TRUE;
}

// --- timers ---

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC callback) {
  WindowState& s = State();
  if (window && !IsLiveWindow(window)) return 0;
  if (window && id == 0) return 0;
  // A timer without a window needs a callback, as there is no window procedure to receive it.
  if (!window && !callback) return 0;
  elapseMs = std::clamp<UINT>(elapseMs, MinTimerMs, UINT(INT_MAX));
  uint64_t due = CurrentHost().NowMs() + elapseMs;
  // Setting a timer that already runs restarts it with the new period and callback, and places it
  // behind others with the same due time.
  for (Timer& t : s.timers)
    if (t.window == window && t.id == id) {
      t = Timer{window, id, elapseMs, due, callback, s.timerOrder++};
      return id;
    }
  // Without a window the runtime picks the identifier; the one asked for is a hint.
  if (!window) {
    id = s.nextTimerId++;
    // Skips 0 after a wrap, since a return value of 0 means failure.
    if (s.nextTimerId == 0) s.nextTimerId = 1;
  }
  s.timers.push_back(Timer{window, id, elapseMs, due, callback, s.timerOrder++});
  return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  auto& timers = State().timers;
  auto it = std::find_if(timers.begin(), timers.end(),
                         [&](const Timer& t) { return t.window == window && t.id == id; });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  return TRUE;
}

// --- accelerators ---

int TranslateAcceleratorW(HWND window, HACCEL table, MSG* msg) {
  // Expects a message already removed from the queue, because controlDown is brought up to date on
  // removal. A result of 1 means the message is used up and should not be dispatched as well.
  if (!msg || !IsLiveWindow(window) || !IsLiveAccelerators(table)) return 0;
  bool key = msg->message == WM_KEYDOWN;
  bool character = msg->message == WM_CHAR;
  if (!key && !character) return 0;
  bool control = State().controlDown;
  for (const ACCEL& a : table->entries) {
    bool virtualKey = a.fVirt & FVIRTKEY;
    // Virtual-key entries match WM_KEYDOWN only and character entries WM_CHAR only, so a letter's
    // code in one kind of message cannot set off an entry of the other kind.
    if (virtualKey != key || a.key != WORD(msg->wParam)) continue;
    if (virtualKey) {
      if (bool(a.fVirt & FCONTROL) != control) continue;
      if (a.fVirt & (FSHIFT | FALT)) continue;  // the device's keyboard has neither
    }
    // The 1 in the upper half marks the command as coming from an accelerator; command 100 is sent
    // as 0x10064. Returning at once also means the table is not read again after the handler has
    // run.
    SendMessageW(window, WM_COMMAND, WPARAM(a.cmd) | (WPARAM(1) << 16), 0);
    return 1;
  }
  return 0;
}
