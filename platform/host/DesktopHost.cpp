// The desktop host: the device screen in an SDL window at an integer zoom with crisp
// pixels, the mouse as the stylus, typed text as characters, the system clipboard,
// SDL's message box and a short tone for the beep (platform/host/Beep.h).
//
// Keys of the window itself (not the device's) are one table, KeyTable: the
// desktop's Copy and Paste keys and Escape and F10 for the menu, F11 turns the device
// a quarter turn, F2 outlines the keys on the face for skin authors. Ctrl, left Alt
// and Super never type a character; AltGr does, as layouts need it. A middle click
// pastes the primary selection, as X programs do, and Copy offers its text there too.
//
// Pixels reach the window through its own framebuffer, never through OpenGL (which
// would cost about 100 ms and 90 MB at start); on Wayland, where SDL offers none,
// through shared memory of our own, and a renderer only where neither works. The window is
// created hidden and shown with the first frame, so no empty window flashes. Idle costs nothing:
// the wait blocks in SDL, and the single-instance socket and the file watch are watched by a
// thread that wakes the wait with an event.
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <pthread.h>
#include <SDL.h>
#include <SDL_syswm.h>
#include <signal.h>
#include <strings.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Device.h"
#include "platform/Gdi.h"
#include "platform/host/Beep.h"
#include "platform/host/EmptyCompose.h"
#include "platform/host/ScaledScreen.h"
#include "platform/host/WaylandProbe.h"
#include "platform/host/WaylandSurface.h"
#include "platform/host/X11ErrorFilter.h"
#include "platform/src/DeviceState.h"
#include "platform/src/FileWatchHost.h"
#include "platform/src/GdiObjects.h"
#include "platform/src/Host.h"
#include "platform/src/Input.h"
#include "platform/src/ResourceObjects.h"
#include "platform/src/SingleInstance.h"
#include "platform/Utf8.h"

namespace {

constexpr double DisplayShare = 0.8;  // the default zoom fits this much of the display height
constexpr Uint32 SleepSliceMs = 10;   // how often a Sleep serves the clipboard
constexpr int WakeRetryMs = 100;      // SDL's event queue was full
constexpr UINT IconMask = 0xF0;
constexpr UINT IconWarning = 0x30;
constexpr Sint32 FilesSavedCode = 1;  // the wake event's code when a watched file was saved
constexpr char DesktopEntryId[] = "com.tarnwell.VexoCalculator";
constexpr char WaylandAppIdVariable[] = "SDL_VIDEO_WAYLAND_WMCLASS";

enum class KeyAction {
  Accelerator,  // WM_KEYDOWN with Ctrl for the program's accelerators
  Character,    // a WM_CHAR of its own
  Copy,         // the program's copy command, run through its menu so that its rules hold
  Paste,        // the program's paste command, likewise
  OpenMenu,     // the program's menu-bar button
  ClearOrCloseMenu,
  Rotate,
  Outline,
};

enum class KeyMods { Plain, Shift, Control };  // Plain also takes Shift

struct KeyBinding {
  SDL_Keycode first, last;
  KeyMods mods;
  KeyAction action;
  WORD value;  // the character or, for a range, the first letter
};

// The first row that matches a key wins.
constexpr KeyBinding KeyTable[] = {
    {SDLK_c, SDLK_c, KeyMods::Control, KeyAction::Copy, 0},
    {SDLK_INSERT, SDLK_INSERT, KeyMods::Control, KeyAction::Copy, 0},
    {SDLK_v, SDLK_v, KeyMods::Control, KeyAction::Paste, 0},
    {SDLK_INSERT, SDLK_INSERT, KeyMods::Shift, KeyAction::Paste, 0},
    {SDLK_a, SDLK_z, KeyMods::Control, KeyAction::Accelerator, 'A'},
    {SDLK_0, SDLK_9, KeyMods::Control, KeyAction::Accelerator, '0'},
    {SDLK_RETURN, SDLK_RETURN, KeyMods::Plain, KeyAction::Character, u'\r'},
    {SDLK_KP_ENTER, SDLK_KP_ENTER, KeyMods::Plain, KeyAction::Character, u'\r'},
    {SDLK_BACKSPACE, SDLK_BACKSPACE, KeyMods::Plain, KeyAction::Character, u'\b'},
    {SDLK_ESCAPE, SDLK_ESCAPE, KeyMods::Plain, KeyAction::ClearOrCloseMenu, u'c'},
    {SDLK_F10, SDLK_F10, KeyMods::Plain, KeyAction::OpenMenu, 0},
    {SDLK_F11, SDLK_F11, KeyMods::Plain, KeyAction::Rotate, 0},
    {SDLK_F2, SDLK_F2, KeyMods::Plain, KeyAction::Outline, 0},
};

// Modifiers under which no key types and no row matches; AltGr (right Alt) is
// not among them.
constexpr Uint16 BlockingMods = KMOD_LALT | KMOD_GUI;

void RunCommand(UINT command) {
  if (command) InputMenuCommand(WORD(command));
}

const KeyBinding* FindBinding(const SDL_Keysym& key) {
  if (key.mod & BlockingMods) return nullptr;
  KeyMods held = (key.mod & KMOD_CTRL)    ? KeyMods::Control
                 : (key.mod & KMOD_SHIFT) ? KeyMods::Shift
                                          : KeyMods::Plain;
  for (const KeyBinding& row : KeyTable) {
    bool mods = row.mods == held || (row.mods == KeyMods::Plain && held == KeyMods::Shift);
    if (mods && key.sym >= row.first && key.sym <= row.last) return &row;
  }
  return nullptr;
}

// SDL shows its X11 message box from a forked child. The child must not outlive
// us (a box with nobody waiting for it): every child forked while a box is being
// shown is killed by the kernel when this process ends.
std::atomic<bool> showingBox{false};
pid_t boxParent = 0;

void BoxChildDiesWithParent() {
  if (!showingBox.load()) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != boxParent) _exit(1);  // the parent ended before the line above
}

void (*overlayPainter)(HDC) = nullptr;

class DesktopHost;
DesktopHost* activeHost = nullptr;

class DesktopHost final : public Host {
 public:
  ~DesktopHost() override { Shutdown(); }

  bool Start(const DeviceConfig& config) override {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Without a display SDL would settle for its invisible "offscreen" driver, and
    // the Wayland library would complain on stderr first; neither helps a user.
    bool requested = HasEnv("SDL_VIDEODRIVER");
    if (!requested && !HasEnv("DISPLAY") && !HasEnv("WAYLAND_DISPLAY")) return NoDisplay("");
    const char* only = requested                    ? nullptr
                       : !HasEnv("WAYLAND_DISPLAY") ? "x11"
                       : !HasEnv("DISPLAY")         ? "wayland"
                                                    : nullptr;
    // SDL's Wayland driver crashes in SDL_Init on a compositor without a seat (a
    // headless one, say) and on a socket that is no compositor's, and waits for ever
    // on one that never answers; X serves instead when there is one.
    bool overruled = false;
    if (WaylandSeat seat = WaylandFirst(only) ? ProbeWaylandSeat() : WaylandSeat::Present;
        seat != WaylandSeat::Present) {
      const char* why = seat == WaylandSeat::Absent
                            ? "the Wayland display has no seat"
                            : "no Wayland compositor answers on $WAYLAND_DISPLAY";
      if (!HasEnv("DISPLAY")) return seat == WaylandSeat::Absent ? NoSeat() : NoCompositor();
      // Only a user's own choice of Wayland gets here with an X display.
      std::fprintf(stderr, "vexocalc: %s; using the X display\n", why);
      only = "x11";
      overruled = requested;
    }
    if (only)
      SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, only,
                              overruled ? SDL_HINT_OVERRIDE : SDL_HINT_NORMAL);
    else
      SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    // The input method (Xlib's, or xkbcommon's on Wayland) reads the locale's compose
    // table at SDL_Init: 500 kB of text and 9 ms under a UTF-8 locale, for sequences
    // no key of the calculator needs. Programs started later get the variable as it was.
    const std::string noCompose = EmptyComposeFile();
    const bool composeChosen = std::getenv("XCOMPOSEFILE") != nullptr || noCompose.empty();
    if (!composeChosen) setenv("XCOMPOSEFILE", noCompose.c_str(), 0);
    // Wayland desktops find the window's launcher, icon and name by its app_id, the
    // desktop entry's id; SDL reads it from the environment at SDL_Init.
    const bool appIdChosen = std::getenv(WaylandAppIdVariable) != nullptr;
    if (!appIdChosen) setenv(WaylandAppIdVariable, DesktopEntryId, 0);
    InstallX11ErrorFilter();  // before SDL's own, which calls it
    const int init = SDL_Init(SDL_INIT_VIDEO);
    if (!composeChosen) unsetenv("XCOMPOSEFILE");
    if (!appIdChosen) unsetenv(WaylandAppIdVariable);
    if (init != 0) return NoDisplay(SDL_GetError());
    videoUp_ = true;
    // Set before anything is queued that matters: setting a filter empties the queue.
    SDL_SetEventFilter(KeepWindowDestroyed, this);
    std::string driver = SDL_GetCurrentVideoDriver();
    if (!requested && (driver == "offscreen" || driver == "dummy")) {
      Shutdown();
      return NoDisplay("");
    }
    SingleInstanceUseDriver(driver);  // one calculator per display: the socket is named so

    deviceWidth_ = config.width;
    deviceHeight_ = config.height;
    zoom_ = config.zoom > 0 ? config.zoom : DefaultZoom();
    if (int fits = LargestZoom(); zoom_ > fits) {
      if (config.zoom > 0)
        std::fprintf(stderr, "vexocalc: zoom %d does not fit the display; using zoom %d\n", zoom_,
                     fits);
      zoom_ = fits;
    }
    SDL_Point at = PlaceOnScreen(deviceWidth_ * zoom_, deviceHeight_ * zoom_);
    window_ = SDL_CreateWindow("Vexo Calculator", at.x, at.y, deviceWidth_ * zoom_,
                               deviceHeight_ * zoom_, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      std::fprintf(stderr, "vexocalc: cannot open a window: %s\n", SDL_GetError());
      Shutdown();
      return false;
    }
    if (driver == "x11") {
      SDL_SysWMinfo info;
      SDL_VERSION(&info.version);
      if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
        xWindow_ = info.info.x11.window;
        xDisplay_ = info.info.x11.display;
        X11MakeTopLevel(info.info.x11.display, xWindow_);
      }
      // To learn that the window was destroyed from outside, and when it was exposed;
      // the filter keeps every other message out of the queue.
      SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    // The program reads presses only. Every event queued takes memory that SDL keeps
    // for the rest of the run, as much as the longest queue took: keys typed faster
    // than the program takes them wait there (each typed key is held 100 ms).
    SDL_EventState(SDL_KEYUP, SDL_IGNORE);
    if (!SDL_GetWindowSurface(window_) && driver == "wayland")
      wayland_ = WaylandSurface::Attach(window_);
    if (!wayland_ && !SDL_GetWindowSurface(window_)) {
      // No framebuffer on this video driver: draw through a renderer.
      renderer_ = SDL_CreateRenderer(window_, -1, 0);
      if (!renderer_ || !MakeTexture()) {
        std::fprintf(stderr, "vexocalc: cannot draw into the window: %s\n", SDL_GetError());
        Shutdown();
        return false;
      }
    }
    SDL_StartTextInput();
    wakeEvent_ = SDL_RegisterEvents(1);
    activeHost = this;
    singleInstance_ = config.singleInstance;
    if (singleInstance_) {
      SingleInstanceSetRaiseHandler([] {
        if (activeHost) activeHost->Raise();
      });
    }
    return true;
  }

  bool ShowsFrames() const override { return true; }

  void Present(const ScreenPixels& screen, const RectRegion& changed) override {
    const int width = screen.width, height = screen.height;
    if (!window_ || windowGone_ || width <= 0 || height <= 0) return;
    const RECT all{0, 0, width, height};
    // The first frame, and one of another shape, is shown whole.
    const bool sameShape = frame_ && frameWidth_ == width && frameHeight_ == height;
    RectRegion area = RectRegion::Of(all);
    if (sameShape) {
      area = changed;
      area.IntersectWith(all);
    }
    frame_ = &screen;
    frameWidth_ = width;
    frameHeight_ = height;
    Show(area);
  }

  void WaitForInput(int timeoutMs) override {
    WatchListener();
    beeper_.Reap();
    SDL_Event event;
    const bool held = !held_.empty();
    // The runtime waits only once it has taken every message: a burst of keys that
    // waited here and in its queue is over, and what their queues took is given back.
    if (!held && burstHeld_) {
      malloc_trim(0);
      burstHeld_ = false;
    }
    if (held_.size() >= BurstEvents) burstHeld_ = true;
    while (!held_.empty()) {
      event = held_.front();
      held_.pop_front();
      Handle(event);
    }
    int got = held            ? SDL_PollEvent(&event)
              : timeoutMs < 0 ? SDL_WaitEvent(&event)
                              : SDL_WaitEventTimeout(&event, timeoutMs);
    while (got) {
      Handle(event);
      got = SDL_PollEvent(&event);
    }
  }

  uint64_t NowMs() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
  }

  void Sleep(uint32_t ms) override {
    // Events are only read here, not handled: they wait for the next WaitForInput,
    // while the clipboard requests among them are answered. They wait in a queue of
    // the host's: SDL keeps the memory of its own queue at its longest for the run,
    // each entry with room for a window-system message, and keys typed faster than
    // they are taken (each is held) would grow it.
    uint64_t end = NowMs() + ms;
    for (uint64_t now = NowMs(); now < end; now = NowMs()) {
      if (videoUp_) {
        SDL_PumpEvents();
        // A window-system message lives in SDL's entry: it and all after it stay there.
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
               event.type != SDL_SYSWMEVENT &&
               SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
          held_.push_back(event);
      }
      SDL_Delay(Uint32(std::min<uint64_t>(end - now, SleepSliceMs)));
    }
  }

  int ShowMessageBox(const std::u16string& text, const std::u16string& caption,
                     UINT type) override {
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if ((type & IconMask) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
    if ((type & IconMask) == IconWarning) flags = SDL_MESSAGEBOX_WARNING;
    std::string title8 = ToUtf8(caption), text8 = ToUtf8(text);
    SDL_Window* owner = shown_ && !windowGone_ ? window_ : nullptr;
    static bool watchingForks = pthread_atfork(nullptr, nullptr, BoxChildDiesWithParent) == 0;
    boxParent = getpid();
    showingBox = watchingForks;
    int shown = SDL_ShowSimpleMessageBox(flags, title8.c_str(), text8.c_str(), owner);
    showingBox = false;
    if (shown != 0) std::fprintf(stderr, "%s: %s\n", title8.c_str(), text8.c_str());
    return IDOK;  // the box has one button
  }

  void PlayBeep() override { beeper_.Play(); }

  bool HasClipboardText() override { return videoUp_ && SDL_HasClipboardText(); }

  bool GetClipboardText(std::u16string& text) override {
    if (!videoUp_ || !SDL_HasClipboardText()) return false;
    char* utf8 = SDL_GetClipboardText();
    if (!utf8) return false;
    text = FromUtf8(utf8);
    SDL_free(utf8);
    return true;
  }

  bool SetClipboardText(const std::u16string& text) override {
    if (!videoUp_) return false;
    std::string utf8 = ToUtf8(text);
    // Offered for a middle click too, as X programs do; not every display has it.
    if (!utf8.empty()) SDL_SetPrimarySelectionText(utf8.c_str());
    return SDL_SetClipboardText(utf8.c_str()) == 0;
  }

  void ScreenResized(int width, int height) override { Resize(width, height); }

  void TitleChanged(const std::u16string& title) override {
    if (window_) SDL_SetWindowTitle(window_, ToUtf8(title).c_str());
  }

  void IconChanged(const uint32_t* pixels, int size) override {
    if (!window_ || pixels == shownIcon_) return;
    // SDL copies the pixels; the surface only borrows them for the call.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(pixels), size, size, 32, size * 4, SDL_PIXELFORMAT_RGB888);
    if (!icon) return;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
    shownIcon_ = pixels;
  }

  void Raise() {
    if (!window_) return;
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
  }

 private:
  static bool HasEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  }

  // Whether SDL would try Wayland first: chosen here, or first in the user's list.
  static bool WaylandFirst(const char* only) {
    std::string_view drivers = only                        ? only
                               : HasEnv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER")
                                                           : "";
    std::string_view first = drivers.substr(0, drivers.find(','));
    return first.size() == 7 && strncasecmp(first.data(), "wayland", 7) == 0;
  }

  static bool NoSeat() {
    std::fprintf(stderr,
                 "vexocalc: the Wayland display has no seat (no keyboard or pointer); run "
                 "with --headless to use it without a window\n");
    return false;
  }

  static bool NoCompositor() {
    std::fprintf(stderr,
                 "vexocalc: no Wayland compositor answers on $WAYLAND_DISPLAY; run with "
                 "--headless to use it without a window\n");
    return false;
  }

  static bool NoDisplay(const std::string& reason) {
    std::string detail = reason.empty() ? "" : " (" + reason + ")";
    std::fprintf(stderr,
                 "vexocalc: no display was found%s; run with --headless to use it without "
                 "a window\n",
                 detail.c_str());
    return false;
  }

  static bool UsableBounds(SDL_Rect* usable) {
    return SDL_GetDisplayUsableBounds(0, usable) == 0 && usable->w > 0 && usable->h > 0;
  }

  int DefaultZoom() const {
    SDL_Rect usable{};
    if (!UsableBounds(&usable)) return 1;
    int zoom = int(usable.h * DisplayShare) / std::max(1, deviceHeight_);
    return std::max(1, zoom);
  }

  // The largest zoom at which the whole screen, both bars included, is visible.
  int LargestZoom() const {
    SDL_Rect usable{};
    if (!UsableBounds(&usable)) return std::max(1, zoom_);
    int fits =
        std::min(usable.w / std::max(1, deviceWidth_), usable.h / std::max(1, deviceHeight_));
    return std::max(1, fits);
  }

  // Centred in the display's usable area, never above or left of it.
  static SDL_Point PlaceOnScreen(int width, int height) {
    SDL_Rect usable{};
    if (!UsableBounds(&usable)) return {int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED)};
    return {usable.x + std::max(0, (usable.w - width) / 2),
            usable.y + std::max(0, (usable.h - height) / 2)};
  }

  bool MakeTexture() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 deviceWidth_, deviceHeight_);
    if (texture_) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    return texture_ != nullptr;
  }

  void Resize(int width, int height) {
    if (!window_ || width <= 0 || height <= 0) return;
    if (width == deviceWidth_ && height == deviceHeight_) return;
    deviceWidth_ = width;
    deviceHeight_ = height;
    // The turned screen may not fit at the zoom that fitted before.
    zoom_ = std::min(zoom_, LargestZoom());
    SDL_SetWindowSize(window_, width * zoom_, height * zoom_);
    KeepOnScreen();
    if (renderer_) MakeTexture();
    // The last frame has the old shape; the runtime presents the new one when idle.
    frame_ = nullptr;
  }

  void KeepOnScreen() {
    SDL_Rect usable{};
    if (!UsableBounds(&usable)) return;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &width, &height);
    int keptX = std::max(usable.x, std::min(x, usable.x + usable.w - width));
    int keptY = std::max(usable.y, std::min(y, usable.y + usable.h - height));
    if (keptX != x || keptY != y) SDL_SetWindowPosition(window_, keptX, keptY);
  }

  // The frame as shown: with the key outlines drawn over a copy when they are on.
  const ScreenPixels& ShownPixels() {
    if (!overlay_ || !overlayPainter) return *frame_;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = dc ? CreateCompatibleBitmap(dc, frameWidth_, frameHeight_) : nullptr;
    if (!bitmap) {
      if (dc) DeleteDC(dc);
      return *frame_;
    }
    frame_->Compose(RECT{0, 0, frameWidth_, frameHeight_},
                    reinterpret_cast<uint32_t*>(bitmap->bits), size_t(bitmap->stride) / 4);
    HBITMAP previous = SelectObject(dc, bitmap);
    overlayPainter(dc);
    SelectObject(dc, previous);
    overlaid_.width = frameWidth_;
    overlaid_.height = frameHeight_;
    overlaid_.pixels.resize(size_t(frameWidth_) * size_t(frameHeight_));
    for (int y = 0; y < frameHeight_; ++y)
      std::memcpy(overlaid_.pixels.data() + size_t(y) * size_t(frameWidth_),
                  bitmap->bits + size_t(y) * size_t(bitmap->stride), size_t(frameWidth_) * 4);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return overlaid_;
  }

  void Show() { Show(RectRegion::Of(RECT{0, 0, frameWidth_, frameHeight_})); }

  // Shows the frame; only the area (frame pixels) has changed since the last time.
  void Show(const RectRegion& area) {
    if (!frame_ || windowGone_) return;
    if (wayland_) {
      if (!shown_) SDL_ShowWindow(window_);
      DrawToWayland(ShownPixels());
    } else if (renderer_) {
      if (!shown_) SDL_ShowWindow(window_);
      DrawWithRenderer(ShownPixels());
    } else {
      // The surface keeps the picture while the window is mapped, which SDL waits for.
      // The key outlines are drawn over a copy of the whole frame, so that goes whole.
      const RECT all{0, 0, frameWidth_, frameHeight_};
      const RECT bounds = area.Bounds();
      const bool whole = !shown_ || (overlay_ && overlayPainter) ||
                         (bounds.left == 0 && bounds.top == 0 && bounds.right == frameWidth_ &&
                          bounds.bottom == frameHeight_);
      const RectRegion drawn = whole ? RectRegion::Of(all) : area;
      SDL_Rect sent[RectRegion::MaxParts];
      int count = 0;
      const ScreenPixels& shown = ShownPixels();
      for (const RECT& part : drawn)
        if (SDL_Rect r = DrawToSurface(shown, part); r.w > 0 && r.h > 0) sent[count++] = r;
      if (!shown_) SDL_ShowWindow(window_);
      if (xDisplay_) putSerial_ = X11NextRequest(xDisplay_);
      if (whole)
        SDL_UpdateWindowSurface(window_);
      else if (count > 0)
        SDL_UpdateWindowSurfaceRects(window_, sent, count);
    }
    // What the start freed (a decoded skin file, the fonts' and the store's first
    // buffers) is given back once the face is up, rather than kept for the run.
    if (!shown_) malloc_trim(0);
    shown_ = true;
  }

  // Whether an exposure may have wiped the frame shown: on X11 only one the server
  // made after it took the frame's last put; on other systems, any.
  bool ExposedSinceShown() const { return !xDisplay_ || exposeSerial_ >= putSerial_; }

  // Whether the window surface last drawn has the window's size, so that a size
  // change reported is one the frame shown already has.
  bool ShownAtWindowSize() const {
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(window_, &width, &height);
    return width == shownWidth_ && height == shownHeight_;
  }

  void DrawToWayland(const ScreenPixels& pixels) {
    if (frameWidth_ != deviceWidth_ || frameHeight_ != deviceHeight_) return;
    // On a HiDPI output the window has more pixels than points.
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(window_, &width, &height);
    int scale = std::max(1, std::min(width / frameWidth_, height / frameHeight_));
    wayland_->Present(pixels, scale);
  }

  // Draws the area of the frame (frame pixels) into the window's surface and returns
  // the surface pixels it covers, or an empty rectangle when nothing was drawn.
  SDL_Rect DrawToSurface(const ScreenPixels& pixels, const RECT& area) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return SDL_Rect{0, 0, 0, 0};
    shownWidth_ = surface->w;
    shownHeight_ = surface->h;
    // On a HiDPI output the surface has more pixels than the window has points.
    int scale = std::max(1, std::min(surface->w / frameWidth_, surface->h / frameHeight_));
    bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                  surface->format->format == SDL_PIXELFORMAT_ARGB8888;
    if (!direct) {
      ScreenCopy copy;
      copy.width = frameWidth_;
      copy.height = frameHeight_;
      copy.pixels.resize(size_t(frameWidth_) * size_t(frameHeight_));
      pixels.Compose(RECT{0, 0, frameWidth_, frameHeight_}, copy.pixels.data(),
                     size_t(frameWidth_));
      SDL_Surface* source =
          SDL_CreateRGBSurfaceWithFormatFrom(copy.pixels.data(), frameWidth_, frameHeight_, 32,
                                             frameWidth_ * 4, SDL_PIXELFORMAT_RGB888);
      if (!source) return SDL_Rect{0, 0, 0, 0};
      SDL_Rect target{0, 0, frameWidth_ * scale, frameHeight_ * scale};
      SDL_FillRect(surface, nullptr, 0);
      SDL_BlitScaled(source, nullptr, surface, &target);
      SDL_FreeSurface(source);
      return SDL_Rect{0, 0, surface->w, surface->h};
    }
    // A surface smaller than the frame (a window cut by the display) shows its top left.
    const RECT shown{area.left, area.top, std::min<LONG>(area.right, surface->w / scale),
                     std::min<LONG>(area.bottom, surface->h / scale)};
    if (shown.right <= shown.left || shown.bottom <= shown.top) return SDL_Rect{0, 0, 0, 0};
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return SDL_Rect{0, 0, 0, 0};
    uint32_t opaque = surface->format->format == SDL_PIXELFORMAT_ARGB8888 ? 0xFF000000u : 0;
    DrawScaled(pixels, shown, scale, static_cast<uint8_t*>(surface->pixels), size_t(surface->pitch),
               opaque);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return SDL_Rect{shown.left * scale, shown.top * scale, (shown.right - shown.left) * scale,
                    (shown.bottom - shown.top) * scale};
  }

  void DrawWithRenderer(const ScreenPixels& pixels) {
    if (frameWidth_ != deviceWidth_ || frameHeight_ != deviceHeight_) return;
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &texels, &pitch) != 0) return;
    DrawScaled(pixels, RECT{0, 0, frameWidth_, frameHeight_}, 1, static_cast<uint8_t*>(texels),
               size_t(pitch), 0);
    SDL_UnlockTexture(texture_);
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    int scale = std::max(1, std::min(outputWidth / frameWidth_, outputHeight / frameHeight_));
    SDL_Rect target{0, 0, frameWidth_ * scale, frameHeight_ * scale};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
  }

  // Window points to device pixels (points, not surface pixels: SDL reports the
  // mouse in points on every display scale).
  void ToDevice(int x, int y, int* deviceX, int* deviceY) const {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    *deviceX = int(std::floor(double(x) * deviceWidth_ / std::max(1, width)));
    *deviceY = int(std::floor(double(y) * deviceHeight_ / std::max(1, height)));
  }

  void Stylus(UINT message, int x, int y) {
    int deviceX = 0, deviceY = 0;
    ToDevice(x, y, &deviceX, &deviceY);
    InputStylus(message, deviceX, deviceY);
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) {
          stylusDown_ = true;
          Stylus(WM_LBUTTONDOWN, event.button.x, event.button.y);
        } else if (event.button.button == SDL_BUTTON_MIDDLE && !stylusDown_) {
          PastePrimary();
        }
        break;
      case SDL_MOUSEMOTION:
        // A stylus moves only while it touches the screen.
        if (stylusDown_) Stylus(WM_MOUSEMOVE, event.motion.x, event.motion.y);
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && stylusDown_) {
          stylusDown_ = false;
          Stylus(WM_LBUTTONUP, event.button.x, event.button.y);
        }
        break;
      case SDL_TEXTINPUT:
        // The text follows its key's press, which tells the modifiers it was typed with.
        if (!textBlocked_)
          for (char16_t unit : FromUtf8(event.text.text)) InputChar(unit);
        break;
      case SDL_KEYDOWN: Key(event.key); break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE: InputClose(); break;
          // A rotation resizes the window and shows the turned frame before the
          // server's answers arrive: neither needs it shown again.
          case SDL_WINDOWEVENT_EXPOSED:
            if (shown_ && ExposedSinceShown()) Show();
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (shown_ && !ShownAtWindowSize()) Show();
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // A button released outside the window never arrives: lift the stylus.
            if (stylusDown_) {
              stylusDown_ = false;
              int x = 0, y = 0;
              SDL_GetMouseState(&x, &y);
              Stylus(WM_LBUTTONUP, x, y);
            }
            break;
          default: break;
        }
        break;
      case SDL_QUIT:  // a signal such as SIGTERM: close like the window's button does
        InputClose();
        break;
      case SDL_SYSWMEVENT:
        if (IsWindowDestroyed(event)) WindowGone();
        break;
      default:
        if (event.type == wakeEvent_ && wakeEvent_ != Uint32(-1)) ServeInstances(event.user.code);
        break;
    }
  }

  void Key(const SDL_KeyboardEvent& key) {
    textBlocked_ = (key.keysym.mod & (KMOD_CTRL | BlockingMods)) != 0;
    const KeyBinding* row = FindBinding(key.keysym);
    if (!row) return;
    switch (row->action) {
      case KeyAction::Accelerator:
        InputKeyDown(WORD(row->value + (key.keysym.sym - row->first)), true);
        break;
      case KeyAction::Character: InputChar(char16_t(row->value)); break;
      case KeyAction::Copy: RunCommand(HandedDesktopCommands().copy); break;
      case KeyAction::Paste: RunCommand(HandedDesktopCommands().paste); break;
      case KeyAction::OpenMenu:
        if (!key.repeat) InputOpenMenu(HandedDesktopCommands().menuButton);
        break;
      case KeyAction::ClearOrCloseMenu:
        if (!InputCloseMenu()) InputChar(char16_t(row->value));
        break;
      case KeyAction::Rotate:
        if (key.repeat) break;
        DeviceRotate();
        {
          ScreenShape screen = CurrentScreen();
          Resize(screen.width, screen.height);
        }
        break;
      case KeyAction::Outline:
        if (key.repeat) break;
        overlay_ = !overlay_;
        if (!overlay_) std::vector<uint32_t>().swap(overlaid_.pixels);  // its copy only while on
        if (shown_) Show();
        break;
    }
  }

  // Replays the primary selection by the rules of Paste; read now, as the click's
  // moment decides what was selected.
  void PastePrimary() {
    std::u16string text;
    if (SDL_HasPrimarySelectionText()) {
      char* utf8 = SDL_GetPrimarySelectionText();
      if (utf8) text = FromUtf8(utf8);
      SDL_free(utf8);
    }
    if (UINT paste = HandedDesktopCommands().paste) InputMenuCommand(paste, &text);
  }

  bool IsWindowDestroyed(const SDL_Event& event) const {
    const SDL_SysWMmsg* wm = event.syswm.msg;
    return wm && wm->subsystem == SDL_SYSWM_X11 && wm->msg.x11.event.type == DestroyNotify &&
           xWindow_ && wm->msg.x11.event.xdestroywindow.window == xWindow_;
  }

  // Notes the serial of an exposure of the window, which tells whether the frame
  // shown was put before or after the X server lost it.
  void NoteExposure(const SDL_Event& event) {
    const SDL_SysWMmsg* wm = event.syswm.msg;
    if (!wm || wm->subsystem != SDL_SYSWM_X11 || !xWindow_) return;
    const XEvent& x = wm->msg.x11.event;
    if (x.type == Expose && x.xexpose.window == xWindow_)
      exposeSerial_ = std::max(exposeSerial_, x.xexpose.serial);
  }

  // SDL's event filter, on the thread that adds the event (the one that pumps): of
  // the window system's messages only the window's destruction is queued, each of
  // the others would hold a copy of its X event there; an exposure is noted here.
  static int SDLCALL KeepWindowDestroyed(void* data, SDL_Event* event) {
    if (event->type != SDL_SYSWMEVENT) return 1;
    auto* host = static_cast<DesktopHost*>(data);
    host->NoteExposure(*event);
    return host->IsWindowDestroyed(*event);
  }

  // Destroyed from outside (xdotool windowclose, a window manager): nothing can be
  // drawn any more, so the program closes as if its window's button was pressed.
  void WindowGone() {
    if (windowGone_) return;
    windowGone_ = true;
    X11ErrorFilterForgetWindow(xWindow_);
    InputClose();
  }

  // The runtime starts listening when the first top-level window is made and stops
  // at DeviceStop; the watcher follows whatever socket is current.
  void WatchListener() {
    int fd = singleInstance_ ? SingleInstanceDescriptor() : -1;
    int files = FileWatchDescriptor();
    if (fd == watchedFd_ && files == watchedFilesFd_) return;
    StopWatcher();
    if (fd >= 0 || files >= 0) StartWatcher(fd, files);
  }

  // The watcher reads hand-over requests itself, each connection with a short
  // limit, so that neither a silent client nor a busy interface thread holds up
  // another client; the interface thread is woken only to answer a whole request,
  // or to reload a watched file that was saved.
  void StartWatcher(int listenFd, int filesFd) {
    auto reader = std::make_unique<SingleInstanceReader>();
    if (listenFd < 0 || !reader->Active()) reader.reset();
    // A copy of the file watch: the original may be closed while the thread polls.
    int files = filesFd >= 0 ? fcntl(filesFd, F_DUPFD_CLOEXEC, 0) : -1;
    if ((!reader && files < 0) || pipe2(wakePipe_, O_CLOEXEC) != 0) {
      if (files >= 0) close(files);
      return;
    }
    watchedFd_ = listenFd;
    watchedFilesFd_ = filesFd;
    wakePending_ = false;
    savePending_ = false;
    watcher_ = std::thread([this, files, reader = std::move(reader)] {
      std::vector<pollfd> fds;
      bool owed = false;  // a request waits and the interface thread was not told
      for (;;) {
        // poll skips a negative descriptor; a save already told is not looked at
        // again until the interface thread has read it.
        const bool saveTold = savePending_;
        fds.assign({pollfd{wakePipe_[0], POLLIN, 0}, pollfd{saveTold ? -1 : files, POLLIN, 0}});
        int timeout = reader ? reader->AddTo(fds) : -1;
        if ((owed || saveTold) && (timeout < 0 || timeout > WakeRetryMs)) timeout = WakeRetryMs;
        if (poll(fds.data(), nfds_t(fds.size()), timeout) < 0) {
          if (errno == EINTR) continue;
          break;
        }
        if (fds[0].revents || (reader && (fds[2].revents & (POLLERR | POLLHUP | POLLNVAL)))) break;
        if (reader) owed = reader->Process(fds, 2) || owed;
        // An event already on its way serves this request too: the interface
        // thread clears the flag before it takes the waiting requests.
        if (owed && wakePending_.exchange(true)) {
          owed = false;
        } else if (owed) {
          owed = !PushWake(0);  // a full queue: tried again shortly
          if (owed) wakePending_ = false;
        }
        if ((fds[1].revents & POLLIN) && !savePending_.exchange(true) && !PushWake(FilesSavedCode))
          savePending_ = false;
      }
      if (files >= 0) close(files);
    });
  }

  bool PushWake(Sint32 code) {
    SDL_Event event{};
    event.type = wakeEvent_;
    event.user.code = code;
    return SDL_PushEvent(&event) == 1;
  }

  void ServeInstances(Sint32 code) {
    if (code == FilesSavedCode) {
      FileWatchServe();
      savePending_ = false;  // the watch is read: the next save wakes the thread again
      return;
    }
    wakePending_ = false;  // a request completed from here on wakes the thread again
    SingleInstanceServe();
    if (SingleInstanceDescriptor() != watchedFd_) WatchListener();
  }

  void StopWatcher() {
    if (!watcher_.joinable()) return;
    char wake = 1;
    if (write(wakePipe_[1], &wake, 1) < 0) {}
    watcher_.join();
    close(wakePipe_[0]);
    close(wakePipe_[1]);
    wakePipe_[0] = wakePipe_[1] = -1;
    watchedFd_ = -1;
    watchedFilesFd_ = -1;
  }

  void Shutdown() {
    StopWatcher();
    if (activeHost == this) {
      SingleInstanceSetRaiseHandler(nullptr);
      activeHost = nullptr;
    }
    beeper_.Stop();
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    wayland_.reset();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    xWindow_ = 0;
    xDisplay_ = nullptr;
    putSerial_ = exposeSerial_ = 0;
    shownWidth_ = shownHeight_ = 0;
    if (videoUp_) {
      SDL_SetEventFilter(nullptr, nullptr);
      SDL_Quit();
    }
    videoUp_ = false;
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  const uint32_t* shownIcon_ = nullptr;  // the class icon the window shows
  SDL_Texture* texture_ = nullptr;
  std::unique_ptr<WaylandSurface> wayland_;  // the window's pixels on Wayland
  bool videoUp_ = false;
  bool shown_ = false;
  bool overlay_ = false;
  bool stylusDown_ = false;
  bool textBlocked_ = false;
  bool windowGone_ = false;
  unsigned long xWindow_ = 0;
  void* xDisplay_ = nullptr;
  // The serial of the last frame's put on X11 and the latest of the window's exposures.
  unsigned long putSerial_ = 0, exposeSerial_ = 0;
  int shownWidth_ = 0, shownHeight_ = 0;  // of the window surface last drawn
  int deviceWidth_ = 0, deviceHeight_ = 0, zoom_ = 1;
  // The screen last presented, the runtime's: it keeps its shape until the next
  // present or a change of the screen's shape.
  const ScreenPixels* frame_ = nullptr;
  std::deque<SDL_Event> held_;  // read while sleeping, first in first out
  // Events held at once that make a burst (about 32 typed keys, each a press and
  // its text), whose memory is given back once all have been taken.
  static constexpr size_t BurstEvents = 64;
  bool burstHeld_ = false;
  ScreenCopy overlaid_;
  int frameWidth_ = 0, frameHeight_ = 0;

  Beeper beeper_;

  bool singleInstance_ = false;
  Uint32 wakeEvent_ = Uint32(-1);
  int watchedFd_ = -1;
  int watchedFilesFd_ = -1;  // the file watch (a skin being edited)
  std::thread watcher_;
  int wakePipe_[2] = {-1, -1};
  std::atomic<bool> wakePending_{false};
  std::atomic<bool> savePending_{false};
};

}  // namespace

std::unique_ptr<Host> MakeDesktopHost() { return std::make_unique<DesktopHost>(); }

void DeviceSetOverlayPainter(void (*painter)(HDC)) { overlayPainter = painter; }

// GCC's own macro first: Xlib's headers define a __has_feature that always says no.
#if defined(__SANITIZE_ADDRESS__)
#define VEXO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXO_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef VEXO_ADDRESS_SANITIZER
// Memory that outlives every run by the libraries' design, not ours to free: SDL
// starts D-Bus with every subsystem and never shuts it down (another part of a
// process may still use it), and fontconfig keeps what its first match of a pattern
// builds for the process, which never finishes it (other libraries share it). This
// file is always linked (the device makes its host here), so the hooks are always
// seen. The count of leaks suppressed is not printed: standard error is output.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libfontconfig.so\n";
}
extern "C" const char* __asan_default_options() { return "print_suppressions=0"; }
#endif
