// The desktop host: the device screen in an SDL window at an integer zoom with crisp
// pixels, the mouse as the stylus, typed text as characters, the system clipboard,
// SDL's message box and a short tone for the beep (platform/hosts/src/Beep.h).
//
// Keys of the window itself (not the device's) are one table, KeyTable: the
// desktop's Copy and Paste keys; F10, Escape, Up, Down, Home and End for the menu
// (Return and Space reach it as characters); F11 turns the device a quarter turn, F2
// outlines the keys on the face for skin authors. Ctrl, left Alt and Super never
// type a character; AltGr does, as layouts need it. A middle click pastes the primary
// selection, as X programs do, and Copy offers its text there too; on X both
// selections are the host's own (platform/hosts/src/DesktopClipboard.h). Text dropped
// on the window from another program pastes too (platform/hosts/src/TextDrop.h).
//
// Pixels reach the window through its own framebuffer, never through OpenGL (which
// would cost about 100 ms and 90 MB at start), and through a renderer only where there is
// none. On Wayland the window is our own (platform/hosts/src/wayland/WaylandWindow.h), which gives
// its input as SDL events, so everything above the window is the same. The window is
// created hidden and shown with the first frame, so no empty window flashes. Idle costs nothing:
// the wait blocks in SDL or on the compositor, and the single-instance socket, the file watch
// and the accessibility buses' sockets (platform/hosts/src/accessibility/AtSpiBridge.h) are watched
// by a thread that wakes the wait with an event.
#include <malloc.h>
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/src/DeviceState.h"
#include "platform/core/src/Host.h"
#include "platform/core/src/MonotonicClock.h"
#include "platform/core/src/ResourceObjects.h"
#include "platform/core/src/StderrLine.h"
#include "platform/DeviceControls.h"
#include "platform/hosts/src/accessibility/AtSpiBridge.h"
#include "platform/hosts/src/accessibility/ReaderKeys.h"
#include "platform/hosts/src/Beep.h"
#include "platform/hosts/src/DesktopClipboard.h"
#include "platform/hosts/src/DesktopHost.h"
#include "platform/hosts/src/DesktopKeys.h"
#include "platform/hosts/src/DesktopWatcher.h"
#include "platform/hosts/src/KeyOverlay.h"
#include "platform/hosts/src/MessageBox.h"
#include "platform/hosts/src/ScaledScreen.h"
#include "platform/hosts/src/SurfaceDrawing.h"
#include "platform/hosts/src/TextDrop.h"
#include "platform/hosts/src/VideoDriver.h"
#include "platform/hosts/src/wayland/WaylandWindow.h"
#include "platform/hosts/src/WindowPlacement.h"
#include "platform/hosts/src/x11/X11ErrorFilter.h"
#include "platform/system/src/SingleInstance.h"
#include "platform/Utf8.h"

namespace {

constexpr Uint32 SleepSliceMs = 10;  // how often a Sleep serves the clipboard, looks for input

void RunCommand(UINT command) {
  if (command) InputMenuCommand(WORD(command));
}

class DesktopHost;
DesktopHost* activeHost = nullptr;

class DesktopHost final : public Host {
 public:
  ~DesktopHost() override { Shutdown(); }

  bool Start(const DeviceConfig& config) override {
    const VideoStart video = StartVideo();
    if (video == VideoStart::Failed) return false;
    videoUp_ = true;
    // Set before anything is queued that matters: setting a filter empties the queue.
    SDL_SetEventFilter(KeepWindowDestroyed, this);
    std::string driver = video == VideoStart::Wayland ? "wayland" : SDL_GetCurrentVideoDriver();
    if (!VideoDriverRequested() && (driver == "offscreen" || driver == "dummy")) {
      Shutdown();
      return NoDisplay("");
    }
    SingleInstanceUseDriver(driver);  // one calculator per display: the socket is named so

    const bool opened = video == VideoStart::Wayland
                            ? OpenWaylandWindow(config)
                            : OpenWindow(config, driver) && PrepareDrawing();
    if (!opened) {
      Shutdown();
      return false;
    }
    SDL_StartTextInput();
    watcher_.Prepare(config.singleInstance, wayland_ ? wayland_->WakeFd() : -1);
    atSpi_.Start([this] { watcher_.PollAgain(); }, [this] { return Placement(); });
    activeHost = this;
    if (config.singleInstance) {
      SingleInstanceSetRaiseHandler([] {
        if (activeHost) activeHost->Raise();
      });
    }
    return true;
  }

  bool ShowsFrames() const override { return true; }

  void Present(const ScreenPixels& screen, const RectRegion& changed) override {
    const int width = screen.width, height = screen.height;
    if ((!window_ && !wayland_) || windowGone_ || width <= 0 || height <= 0) return;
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
    // What the start or a turn freed (a decoded skin file, the buffers of the other
    // shape, the fonts' and the store's first buffers) is given back once the face
    // is up, rather than kept for the run.
    if (!sameShape) malloc_trim(0);
  }

  void WaitForInput(int timeoutMs) override {
    atSpi_.Idle();
    if (videoUp_) readerKeys_.FollowReader();
    watcher_.WatchListener();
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
    int got = 0;
    if (wayland_) {
      if (held)
        wayland_->Pump();
      else
        wayland_->Wait(timeoutMs);
      got = SDL_PollEvent(&event);
    } else {
      got = held            ? SDL_PollEvent(&event)
            : timeoutMs < 0 ? SDL_WaitEvent(&event)
                            : SDL_WaitEventTimeout(&event, timeoutMs);
    }
    while (got) {
      Handle(event);
      got = SDL_PollEvent(&event);
    }
  }

  uint64_t NowMs() override { return MonotonicMs(); }

  void Sleep(uint32_t ms) override {
    // Events are only read here, not handled: they wait for the next WaitForInput,
    // while the clipboard requests among them are answered. They wait in a queue of
    // the host's: SDL keeps the memory of its own queue at its longest for the run,
    // each entry with room for a window-system message, and keys typed faster than
    // they are taken (each is held) would grow it.
    // The pause ends once one of them is input (the next typed key ends a key's hold).
    uint64_t end = NowMs() + ms;
    for (uint64_t now = NowMs(); now < end && !HoldEvents(); now = NowMs())
      SDL_Delay(Uint32(std::min<uint64_t>(end - now, SleepSliceMs)));
  }

  int ShowMessageBox(const std::u16string& text, const std::u16string& caption,
                     UINT type) override {
    ShowSdlMessageBox(text, caption, type, shown_ && !windowGone_ ? window_ : nullptr);
    return IDOK;  // the box has one button
  }

  void PlayBeep() override { beeper_.Play(); }

  bool HasClipboardText() override {
    std::u16string text;
    return GetClipboardText(text);
  }

  bool GetClipboardText(std::u16string& text) override { return videoUp_ && clipboard_.Read(text); }

  bool SetClipboardText(const std::u16string& text) override {
    return videoUp_ && clipboard_.Write(text);
  }

  void ScreenResized(int width, int height) override { Resize(width, height); }

  void TitleChanged(const std::u16string& title) override {
    if (window_) SDL_SetWindowTitle(window_, ToUtf8(title).c_str());
    if (wayland_) wayland_->SetTitle(ToUtf8(title));
    atSpi_.TitleChanged(title);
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
  // Our own window on a Wayland compositor, at the zoom that fits its first output.
  bool OpenWaylandWindow(const DeviceConfig& config) {
    wayland_ = WaylandWindow::Connect();
    deviceWidth_ = config.width;
    deviceHeight_ = config.height;
    zoom_ = wayland_ ? OpeningZoom(config, wayland_->OutputArea()) : 1;
    if (!wayland_ || !wayland_->Open(config.names.title, config.names.desktopEntryId,
                                     deviceWidth_ * zoom_, deviceHeight_ * zoom_)) {
      SayOnStderr(config.names.program,
                  "cannot open a window: the Wayland compositor offers no window to this "
                  "program\n");
      return false;
    }
    clipboard_.UseWayland(wayland_.get());
    return true;
  }

  // The window at the zoom that fits, hidden until its first frame.
  bool OpenWindow(const DeviceConfig& config, const std::string& driver) {
    deviceWidth_ = config.width;
    deviceHeight_ = config.height;
    zoom_ = OpeningZoom(config, UsableArea());
    SDL_Point at = PlaceOnScreen(deviceWidth_ * zoom_, deviceHeight_ * zoom_);
    window_ = SDL_CreateWindow(config.names.title.c_str(), at.x, at.y, deviceWidth_ * zoom_,
                               deviceHeight_ * zoom_, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      SayOnStderr(config.names.program, "cannot open a window: %s\n", SDL_GetError());
      return false;
    }
    if (driver == "x11") {
      SDL_SysWMinfo info;
      SDL_VERSION(&info.version);
      if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
        xWindow_ = info.info.x11.window;
        xDisplay_ = info.info.x11.display;
        X11MakeTopLevel(info.info.x11.display, xWindow_);
        // While a read waits for another program, the frame is shown again where
        // the window was exposed meanwhile; nothing else is handled.
        clipboard_.UseX11(xDisplay_, [this] {
          SDL_PumpEvents();
          if (shown_ && ExposedSinceShown()) Show();
        });
      }
      // To learn that the window was destroyed from outside, and when it was exposed;
      // the filter keeps every other message out of the queue.
      SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    // The program reads presses only. Every event queued takes memory that SDL keeps
    // for the rest of the run, as much as the longest queue took: keys typed faster
    // than the program takes them wait there (each typed key is held 100 ms).
    SDL_EventState(SDL_KEYUP, SDL_IGNORE);
    return true;
  }

  // How frames reach the window: its own framebuffer, or a renderer where it has none.
  bool PrepareDrawing() {
    if (!SDL_GetWindowSurface(window_)) {
      // No framebuffer on this video driver: draw through a renderer.
      renderer_ = std::make_unique<WindowRenderer>();
      if (!renderer_->Open(window_, deviceWidth_, deviceHeight_)) {
        SayOnStderr(DeviceConfiguration().names.program, "cannot draw into the window: %s\n",
                    SDL_GetError());
        return false;
      }
    }
    return true;
  }

  void Resize(int width, int height) {
    if ((!window_ && !wayland_) || width <= 0 || height <= 0) return;
    if (width == deviceWidth_ && height == deviceHeight_) return;
    deviceWidth_ = width;
    deviceHeight_ = height;
    // The turned screen may not fit at the zoom that fitted before.
    zoom_ = std::min(zoom_, LargestZoom(deviceWidth_, deviceHeight_, zoom_,
                                        wayland_ ? wayland_->OutputArea() : UsableArea()));
    if (wayland_) {
      wayland_->Resize(width * zoom_, height * zoom_);
    } else {
      SDL_SetWindowSize(window_, width * zoom_, height * zoom_);
      KeepOnScreen(window_);
    }
    if (renderer_) renderer_->Resize(deviceWidth_, deviceHeight_);
    // The last frame has the old shape; the runtime presents the new one when idle.
    frame_ = nullptr;
  }

  // The frame as shown: with the key outlines drawn over a copy when they are on.
  const ScreenPixels& ShownPixels() {
    if (!overlay_ || !KeyOverlayPainted(*frame_, frameWidth_, frameHeight_, &overlaid_))
      return *frame_;
    return overlaid_;
  }

  void Show() { Show(RectRegion::Of(RECT{0, 0, frameWidth_, frameHeight_})); }

  // Shows the frame; only the area (frame pixels) has changed since the last time.
  void Show(const RectRegion& area) {
    if (!frame_ || windowGone_) return;
    if (wayland_) {
      if (frameWidth_ == deviceWidth_ && frameHeight_ == deviceHeight_)
        wayland_->Present(ShownPixels());
    } else if (renderer_) {
      if (!shown_) SDL_ShowWindow(window_);
      renderer_->Draw(ShownPixels());  // a frame of the old shape is not drawn
    } else {
      // The surface keeps the picture while the window is mapped, which SDL waits for.
      // The key outlines are drawn over a copy of the whole frame, so that goes whole.
      const RECT all{0, 0, frameWidth_, frameHeight_};
      const RECT bounds = area.Bounds();
      const bool whole = !shown_ || (overlay_ && HasKeyOverlay()) ||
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

  // Draws the area of the frame (frame pixels) into the window's surface and returns
  // the surface pixels it covers, or an empty rectangle when nothing was drawn.
  SDL_Rect DrawToSurface(const ScreenPixels& pixels, const RECT& area) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return SDL_Rect{0, 0, 0, 0};
    shownWidth_ = surface->w;
    shownHeight_ = surface->h;
    return DrawIntoSurface(surface, pixels, frameWidth_, frameHeight_, area);
  }

  // Window points to device pixels (points, not surface pixels: SDL reports the
  // mouse in points on every display scale).
  void ToDevice(int x, int y, int* deviceX, int* deviceY) const {
    int width = 0, height = 0;
    WindowSize(&width, &height);
    *deviceX = int(std::floor(double(x) * deviceWidth_ / std::max(1, width)));
    *deviceY = int(std::floor(double(y) * deviceHeight_ / std::max(1, height)));
  }

  void WindowSize(int* width, int* height) const {
    if (wayland_) {
      *width = wayland_->Width();
      *height = wayland_->Height();
    } else if (window_) {
      SDL_GetWindowSize(window_, width, height);
    }
  }

  // Where the device screen is for a screen reader: X tells where the window is.
  AtSpiPlacement Placement() const {
    int width = 0, height = 0;
    WindowSize(&width, &height);
    std::optional<SDL_Point> at;
    if (xWindow_) {
      at.emplace();
      SDL_GetWindowPosition(window_, &at->x, &at->y);
    }
    return ReaderPlacement(width, height, deviceWidth_, deviceHeight_, at);
  }

  void Stylus(UINT message, int x, int y) {
    int deviceX = 0, deviceY = 0;
    ToDevice(x, y, &deviceX, &deviceY);
    InputStylus(message, deviceX, deviceY);
  }

  // Moves the events SDL has read into held_; true when the pause should end: input
  // waits among them, or the end of the program came (a signal, the window's close or
  // its destruction), which is passed on at once, ahead of the typed keys that wait,
  // which are dropped. A window-system message lives in SDL's entry: it and all after
  // it stay there.
  bool HoldEvents() {
    if (!videoUp_) return false;
    if (wayland_) wayland_->Pump();
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
      if (event.type == SDL_SYSWMEVENT) {
        if (!IsWindowDestroyed(event)) return true;
        WindowGone();
        return DropTypedKeys();
      }
      if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) break;
      if (event.type == SDL_QUIT ||
          (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
        InputClose();
        return DropTypedKeys();
      }
      // A screen reader's questions are answered like the clipboard's requests.
      if (!watcher_.ServedBuses(event)) held_.push_back(event);
    }
    return std::any_of(held_.begin(), held_.end(), IsInput);
  }

  bool DropTypedKeys() {
    std::erase_if(
        held_, [](const SDL_Event& e) { return e.type == SDL_TEXTINPUT || e.type == SDL_KEYDOWN; });
    return true;
  }

  // Whether Handle turns the event into device input. A key's release is no input
  // (SDL queues one only for a screen reader): a key pressed alone keeps its whole hold.
  static bool IsInput(const SDL_Event& event) {
    switch (event.type) {
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_TEXTINPUT:
      case SDL_QUIT: return true;
      case SDL_KEYDOWN: return FindBinding(event.key.keysym) != nullptr;
      case SDL_WINDOWEVENT: return event.window.event == SDL_WINDOWEVENT_CLOSE;
      default: return false;
    }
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
        if (!textBlocked_ && !readerKeys_.TakesText(event.text, xDisplay_))
          for (char16_t unit : FromUtf8(event.text.text)) InputChar(unit);
        break;
      case SDL_KEYDOWN: Key(event.key); break;
      case SDL_KEYUP: readerKeys_.Released(event.key, xDisplay_); break;  // read while one listens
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
          case SDL_WINDOWEVENT_FOCUS_GAINED: atSpi_.WindowActive(true); break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            atSpi_.WindowActive(false);
            // A button released outside the window never arrives: lift the stylus.
            if (stylusDown_) {
              stylusDown_ = false;
              SDL_Point at{0, 0};
              if (wayland_)
                at = wayland_->Pointer();
              else
                SDL_GetMouseState(&at.x, &at.y);
              Stylus(WM_LBUTTONUP, at.x, at.y);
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
      case SDL_DROPBEGIN:
      case SDL_DROPTEXT:
      case SDL_DROPFILE:
      case SDL_DROPCOMPLETE:
        if (std::optional<std::u16string> text = drop_.Take(event)) PasteText(*text);
        break;
      default:
        if (watcher_.IsWake(event)) watcher_.ServeInstances(event.user.code);
        break;
    }
  }

  void Key(const SDL_KeyboardEvent& key) {
    const bool taken = readerKeys_.TakesPress(key, xDisplay_);  // the reader's: nothing typed
    textBlocked_ = taken || (key.keysym.mod & (KMOD_CTRL | BlockingMods)) != 0;
    const KeyBinding* row = taken ? nullptr : FindBinding(key.keysym);
    if (!row) return;
    switch (row->action) {
      case KeyAction::Accelerator:
        InputKeyDown(WORD(row->value + (key.keysym.sym - row->first)), true);
        break;
      case KeyAction::Character: InputChar(char16_t(row->value)); break;
      case KeyAction::Key: InputKeyDown(row->value, false); break;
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
  void PastePrimary() { PasteText(clipboard_.Primary()); }

  // A text from outside, by the rules of Paste: nothing while a menu is open.
  static void PasteText(const std::u16string& text) {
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
    const SDL_SysWMmsg* wm = event->syswm.msg;
    if (wm && wm->subsystem == SDL_SYSWM_X11 && host->clipboard_.Handle(wm->msg.x11.event))
      return 0;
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

  void Shutdown() {
    atSpi_.Stop();  // the application leaves the accessibility bus
    watcher_.StopWatcher();
    if (activeHost == this) {
      SingleInstanceSetRaiseHandler(nullptr);
      activeHost = nullptr;
    }
    beeper_.Stop();
    clipboard_.Close();
    renderer_.reset();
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
  std::unique_ptr<WindowRenderer> renderer_;  // where the window has no framebuffer
  const uint32_t* shownIcon_ = nullptr;       // the class icon the window shows
  std::unique_ptr<WaylandWindow> wayland_;    // the window on Wayland, instead of window_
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
  DesktopClipboard clipboard_;
  TextDrop drop_;  // the drop under way
  // Events held at once that make a burst (about 32 typed keys, each a press and
  // its text), whose memory is given back once all have been taken.
  static constexpr size_t BurstEvents = 64;
  bool burstHeld_ = false;
  ScreenCopy overlaid_;
  int frameWidth_ = 0, frameHeight_ = 0;

  Beeper beeper_;

  AtSpiBridge atSpi_;
  ReaderKeys readerKeys_{atSpi_};
  DesktopWatcher watcher_{atSpi_};
};

}  // namespace

std::unique_ptr<Host> MakeDesktopHost() { return std::make_unique<DesktopHost>(); }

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
