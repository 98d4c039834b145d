#include "platform/windows/src/ScreenComposition.h"

#include <algorithm>
#include <cstring>

#include "platform/core/src/DeviceState.h"
#include "platform/core/src/Host.h"
#include "platform/drawing/src/GdiObjects.h"
#include "platform/windows/src/WindowTree.h"

namespace {

struct CompositionState {
  bool screenChanged = true;
  // What changed since the last present, in screen pixels: all of it, or the area.
  bool wholeScreenChanged = true;
  RectRegion changedArea;
  uint64_t lastPresentMs = 0;
  bool presentedOnce = false;
  bool busyPresentsHeld = false;
  int presentedWidth = 0, presentedHeight = 0;  // the shape of the last screen presented
};

CompositionState& State() {
  static CompositionState state;
  return state;
}

// Where composed pixels go: screen pixel (x, y) of area is origin[(y - area.top) *
// stride + (x - area.left)].
struct Canvas {
  uint32_t* origin;
  size_t stride;
  RECT area;
};

void BlitSurface(const Canvas& canvas, const WindowObject* w, POINT at, RECT clip) {
  clip = Intersect(clip, canvas.area);
  RECT area = Intersect(clip, RECT{at.x, at.y, at.x + w->surface.width, at.y + w->surface.height});
  if (!IsEmpty(area) && w->surface.bits) {
    for (int y = area.top; y < area.bottom; ++y) {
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
  RECT childClip = Intersect(clip, client);
  if (IsEmpty(childClip)) return;
  for (const WindowObject* c : w->children)
    if (c->visible)
      BlitSurface(canvas, c, POINT{client.left + c->rect.left, client.top + c->rect.top},
                  childClip);
}

// The screen's pixels inside the canvas composed from the windows' surfaces: black
// where no window is, top-most windows last.
void ComposeArea(const Canvas& canvas) {
  const RECT& area = canvas.area;
  for (int y = area.top; y < area.bottom; ++y)
    std::fill_n(canvas.origin + size_t(y - area.top) * canvas.stride, area.right - area.left, 0u);
  for (int pass = 0; pass < 2; ++pass)
    for (WindowObject* w : Tree().topLevels)
      if (w->visible && w->topmost == (pass == 1))
        BlitSurface(canvas, w, POINT{w->rect.left, w->rect.top}, area);
}

// The screen the host reads: the windows' surfaces as they are when it asks.
class ComposedScreen final : public ScreenPixels {
 public:
  void Compose(const RECT& area, uint32_t* out, size_t stride) const override {
    RECT within = Intersect(area, RECT{0, 0, width, height});
    if (IsEmpty(within)) return;
    out += size_t(within.top - area.top) * stride + size_t(within.left - area.left);
    ComposeArea(Canvas{out, stride, within});
  }
};

// The parts of the screen that changed since the last present: all of it for the
// first and for a screen of another shape.
RectRegion TakeChangedParts(int width, int height) {
  CompositionState& s = State();
  RECT screen{0, 0, width, height};
  bool sameShape = s.presentedWidth == width && s.presentedHeight == height;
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

void NoteScreenChanged() {
  State().screenChanged = true;
  State().wholeScreenChanged = true;
}

void HoldBusyPresents(bool held) { State().busyPresentsHeld = held; }

void NoteSurfaceDrawn(HWND window, const RECT& area) {
  if (!IsLiveWindow(window) || IsEmpty(area)) return;
  CompositionState& s = State();
  RECT at = WindowScreenRect(window);
  RECT drawn{at.left + area.left, at.top + area.top, at.left + area.right, at.top + area.bottom};
  s.changedArea.Add(drawn);
  s.screenChanged = true;
}

const ScreenPixels& ComposedScreenPixels() {
  static ComposedScreen screen;
  ScreenShape shape = CurrentScreen();
  screen.width = shape.width;
  screen.height = shape.height;
  return screen;
}

void PresentIfChanged(bool busy) {
  CompositionState& s = State();
  Host& host = CurrentHost();
  if (!host.ShowsFrames() || (busy && (s.busyPresentsHeld || !s.presentedOnce))) return;
  NoteWindowDcsDrawn();  // a context still held may have drawn since the last present
  if (!s.screenChanged) return;
  uint64_t now = host.NowMs();
  if (busy && s.presentedOnce && now - s.lastPresentMs < FrameIntervalMs) return;
  s.screenChanged = false;
  ScreenShape shape = CurrentScreen();
  if (shape.width <= 0 || shape.height <= 0) return;
  const RectRegion changed = TakeChangedParts(shape.width, shape.height);
  if (changed.Empty()) return;
  host.Present(ComposedScreenPixels(), changed);
  s.lastPresentMs = now;
  s.presentedOnce = true;
}

void ResetComposition() { State() = CompositionState{}; }
