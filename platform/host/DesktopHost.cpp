// The desktop host: the device screen in an SDL window at an integer zoom with crisp
// pixels, the mouse as the stylus, typed text as characters, the system clipboard,
// SDL's message box and a short tone for the beep.
//
// Keys of the window itself (not the device's): F11 turns the device a quarter
// turn; F2 outlines the keys on the face for skin authors, without touching the device.
//
// Pixels reach the window through its own framebuffer, never through OpenGL (which
// would cost about 100 ms and 90 MB at start); a renderer is used only where SDL
// offers no framebuffer. The window is created hidden and shown with the first frame,
// so no empty window flashes. Idle costs nothing: the wait blocks in SDL, and the
// single-instance socket is watched by a thread that wakes the wait with an event.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Device.h"
#include "platform/Gdi.h"
#include "platform/host/X11ErrorFilter.h"
#include "platform/src/DeviceState.h"
#include "platform/src/GdiObjects.h"
#include "platform/src/Host.h"
#include "platform/src/Input.h"
#include "platform/src/SingleInstance.h"
#include "platform/Utf8.h"
#include "resources/Resources.h"

namespace {

constexpr double DisplayShare = 0.8;  // the default zoom fits this much of the display height
constexpr int ToneHz = 880;
constexpr int ToneMs = 80;
constexpr int ToneFadeInMs = 5;
constexpr int ToneFadeOutMs = 40;
constexpr double ToneVolume = 0.2;
constexpr int ToneRate = 48000;
constexpr Uint32 SleepSliceMs = 10;  // how often a Sleep serves the clipboard
constexpr int WakeRetryMs = 100;     // SDL's event queue was full
constexpr UINT IconMask = 0xF0;
constexpr UINT IconWarning = 0x30;

void (*overlayPainter)(HDC) = nullptr;

// ALSA reports a missing sound card on stderr, several lines per attempt. SDL loads
// the library itself; a handler set through the same loaded copy keeps it quiet.
void QuietAlsaReport(const char*, int, const char*, int, const char*, ...) {}

void* SilenceAlsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY);
  if (!alsa) return nullptr;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set) set(QuietAlsaReport);
  return alsa;  // kept open, or the handler would go with the library
}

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
    if (only)
      SDL_SetHint(SDL_HINT_VIDEODRIVER, only);
    else
      SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    // Xlib's input method reads the locale's compose table at SDL_Init: 500 kB of
    // text and 9 ms under a UTF-8 locale, for sequences no key of the calculator
    // needs. Programs started later get the variable as it was.
    const bool composeChosen = std::getenv("XCOMPOSEFILE") != nullptr;
    if (!composeChosen) setenv("XCOMPOSEFILE", "/dev/null", 0);
    const int init = SDL_Init(SDL_INIT_VIDEO);
    if (!composeChosen) unsetenv("XCOMPOSEFILE");
    if (init != 0) return NoDisplay(SDL_GetError());
    videoUp_ = true;
    std::string driver = SDL_GetCurrentVideoDriver();
    if (!requested && (driver == "offscreen" || driver == "dummy")) {
      Shutdown();
      return NoDisplay("");
    }
    if (driver == "x11") InstallX11ErrorFilter();
    SingleInstanceUseDriver(driver);  // one calculator per display: the socket is named so

    deviceWidth_ = config.width;
    deviceHeight_ = config.height;
    zoom_ = config.zoom > 0 ? config.zoom : DefaultZoom();
    window_ = SDL_CreateWindow("Vexo Calculator", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               deviceWidth_ * zoom_, deviceHeight_ * zoom_,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      std::fprintf(stderr, "vexocalc: cannot open a window: %s\n", SDL_GetError());
      Shutdown();
      return false;
    }
    if (!SDL_GetWindowSurface(window_)) {
      // No framebuffer on this video driver (Wayland): draw through a renderer.
      renderer_ = SDL_CreateRenderer(window_, -1, 0);
      if (!renderer_ || !MakeTexture()) {
        std::fprintf(stderr, "vexocalc: cannot draw into the window: %s\n", SDL_GetError());
        Shutdown();
        return false;
      }
    }
    SetIcon();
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

  void Present(const uint32_t* pixels, int width, int height) override {
    if (!window_ || width <= 0 || height <= 0) return;
    frame_.assign(pixels, pixels + size_t(width) * size_t(height));
    frameWidth_ = width;
    frameHeight_ = height;
    Show();
  }

  void WaitForInput(int timeoutMs) override {
    if (singleInstance_) WatchListener();
    SDL_Event event;
    int got = timeoutMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeoutMs);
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
    // Events are only read here, not handled: they wait in SDL's queue for the
    // next WaitForInput, while the clipboard requests among them are answered.
    uint64_t end = NowMs() + ms;
    for (uint64_t now = NowMs(); now < end; now = NowMs()) {
      if (videoUp_) SDL_PumpEvents();
      SDL_Delay(Uint32(std::min<uint64_t>(end - now, SleepSliceMs)));
    }
  }

  int ShowMessageBox(const std::u16string& text, const std::u16string& caption,
                     UINT type) override {
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if ((type & IconMask) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
    if ((type & IconMask) == IconWarning) flags = SDL_MESSAGEBOX_WARNING;
    std::string title8 = ToUtf8(caption), text8 = ToUtf8(text);
    SDL_Window* owner = shown_ ? window_ : nullptr;
    if (SDL_ShowSimpleMessageBox(flags, title8.c_str(), text8.c_str(), owner) != 0)
      std::fprintf(stderr, "%s: %s\n", title8.c_str(), text8.c_str());
    return IDOK;  // the box has one button
  }

  void PlayBeep() override {
    if (audioFailed_) return;
    if (!audio_ && !OpenAudio()) {
      audioFailed_ = true;
      CloseAudio();
      return;
    }
    SDL_ClearQueuedAudio(audio_);
    SDL_QueueAudio(audio_, tone_.data(), Uint32(tone_.size() * sizeof(float)));
  }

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
    return videoUp_ && SDL_SetClipboardText(ToUtf8(text).c_str()) == 0;
  }

  void ScreenResized(int width, int height) override { Resize(width, height); }

  void TitleChanged(const std::u16string& title) override {
    if (window_) SDL_SetWindowTitle(window_, ToUtf8(title).c_str());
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

  static bool NoDisplay(const std::string& reason) {
    std::string detail = reason.empty() ? "" : " (" + reason + ")";
    std::fprintf(stderr,
                 "vexocalc: no display was found%s; run with --headless to use it without "
                 "a window\n",
                 detail.c_str());
    return false;
  }

  int DefaultZoom() const {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0) return 1;
    int zoom = int(usable.h * DisplayShare) / std::max(1, deviceHeight_);
    return std::max(1, zoom);
  }

  void SetIcon() {
    std::vector<resources::IconPicture> pictures = resources::IconGroup(resources::MainIcon);
    if (pictures.empty()) return;
    resources::IconPicture& largest = pictures.front();
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(largest.pixels.data(), largest.size, largest.size, 32,
                                           largest.size * 4, SDL_PIXELFORMAT_RGB888);
    if (!icon) return;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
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
    SDL_SetWindowSize(window_, width * zoom_, height * zoom_);
    if (renderer_) MakeTexture();
    // The last frame has the old shape; the runtime presents the new one when idle.
    frame_.clear();
  }

  // The frame as shown: with the key outlines drawn over a copy when they are on.
  const uint32_t* ShownPixels() {
    if (!overlay_ || !overlayPainter) return frame_.data();
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = dc ? CreateCompatibleBitmap(dc, frameWidth_, frameHeight_) : nullptr;
    if (!bitmap) {
      if (dc) DeleteDC(dc);
      return frame_.data();
    }
    for (int y = 0; y < frameHeight_; ++y)
      std::memcpy(bitmap->bits + size_t(y) * size_t(bitmap->stride),
                  frame_.data() + size_t(y) * size_t(frameWidth_), size_t(frameWidth_) * 4);
    HBITMAP previous = SelectObject(dc, bitmap);
    overlayPainter(dc);
    SelectObject(dc, previous);
    overlaid_.resize(frame_.size());
    for (int y = 0; y < frameHeight_; ++y)
      std::memcpy(overlaid_.data() + size_t(y) * size_t(frameWidth_),
                  bitmap->bits + size_t(y) * size_t(bitmap->stride), size_t(frameWidth_) * 4);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return overlaid_.data();
  }

  void Show() {
    if (frame_.empty()) return;
    if (renderer_) {
      if (!shown_) SDL_ShowWindow(window_);
      DrawWithRenderer(ShownPixels());
    } else {
      // The surface keeps the picture while the window is mapped, which SDL waits for.
      DrawToSurface(ShownPixels());
      if (!shown_) SDL_ShowWindow(window_);
      SDL_UpdateWindowSurface(window_);
    }
    shown_ = true;
  }

  void DrawToSurface(const uint32_t* pixels) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    // On a HiDPI output the surface has more pixels than the window has points.
    int scale = std::max(1, std::min(surface->w / frameWidth_, surface->h / frameHeight_));
    bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                  surface->format->format == SDL_PIXELFORMAT_ARGB8888;
    if (!direct) {
      SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
          const_cast<uint32_t*>(pixels), frameWidth_, frameHeight_, 32, frameWidth_ * 4,
          SDL_PIXELFORMAT_RGB888);
      if (!source) return;
      SDL_Rect target{0, 0, frameWidth_ * scale, frameHeight_ * scale};
      SDL_FillRect(surface, nullptr, 0);
      SDL_BlitScaled(source, nullptr, surface, &target);
      SDL_FreeSurface(source);
      return;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    uint32_t opaque = surface->format->format == SDL_PIXELFORMAT_ARGB8888 ? 0xFF000000u : 0;
    int rows = std::min(surface->h, frameHeight_ * scale);
    int columns = std::min(surface->w, frameWidth_ * scale);
    auto base = static_cast<uint8_t*>(surface->pixels);
    for (int y = 0; y < frameHeight_ && y * scale < rows; ++y) {
      auto row = reinterpret_cast<uint32_t*>(base + size_t(y * scale) * size_t(surface->pitch));
      const uint32_t* source = pixels + size_t(y) * size_t(frameWidth_);
      for (int x = 0; x < columns; ++x) row[x] = source[x / scale] | opaque;
      for (int k = 1; k < scale && y * scale + k < rows; ++k)
        std::memcpy(base + size_t(y * scale + k) * size_t(surface->pitch), row,
                    size_t(columns) * 4);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  }

  void DrawWithRenderer(const uint32_t* pixels) {
    if (frameWidth_ != deviceWidth_ || frameHeight_ != deviceHeight_) return;
    SDL_UpdateTexture(texture_, nullptr, pixels, frameWidth_ * 4);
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
        for (char16_t unit : FromUtf8(event.text.text)) InputChar(unit);
        break;
      case SDL_KEYDOWN: Key(event.key); break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE: InputClose(); break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (shown_) Show();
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
      default:
        if (event.type == wakeEvent_ && wakeEvent_ != Uint32(-1)) ServeInstances();
        break;
    }
  }

  void Key(const SDL_KeyboardEvent& key) {
    SDL_Keycode code = key.keysym.sym;
    bool control = (key.keysym.mod & KMOD_CTRL) != 0;
    bool other = (key.keysym.mod & (KMOD_ALT | KMOD_GUI)) != 0;
    if (!key.repeat && code == SDLK_F11) {
      DeviceRotate();
      ScreenShape screen = CurrentScreen();
      Resize(screen.width, screen.height);
      return;
    }
    if (!key.repeat && code == SDLK_F2) {
      overlay_ = !overlay_;
      if (shown_) Show();
      return;
    }
    if (control && !other) {
      if (code >= SDLK_a && code <= SDLK_z)
        InputKeyDown(WORD('A' + (code - SDLK_a)), true);
      else if (code >= SDLK_0 && code <= SDLK_9)
        InputKeyDown(WORD('0' + (code - SDLK_0)), true);
      return;
    }
    switch (code) {
      case SDLK_RETURN:
      case SDLK_KP_ENTER: InputChar(u'\r'); break;
      case SDLK_BACKSPACE: InputChar(u'\b'); break;
      case SDLK_ESCAPE: InputKeyDown(VK_ESCAPE, false); break;  // closes a pop-up menu
      default: break;
    }
  }

  bool OpenAudio() {
    alsa_ = SilenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    audioUp_ = true;
    SDL_AudioSpec want{};
    want.freq = ToneRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!audio_) return false;
    int samples = ToneRate * ToneMs / 1000;
    int fadeIn = ToneRate * ToneFadeInMs / 1000, fadeOut = ToneRate * ToneFadeOutMs / 1000;
    tone_.resize(size_t(samples));
    for (int i = 0; i < samples; ++i) {
      double envelope = std::min({1.0, double(i) / fadeIn, double(samples - i) / fadeOut});
      tone_[size_t(i)] = float(ToneVolume * envelope * std::sin(2 * M_PI * ToneHz * i / ToneRate));
    }
    SDL_PauseAudioDevice(audio_, 0);
    return true;
  }

  // The runtime starts listening when the first top-level window is made and stops
  // at DeviceStop; the watcher follows whatever socket is current.
  void WatchListener() {
    int fd = SingleInstanceDescriptor();
    if (fd == watchedFd_) return;
    StopWatcher();
    if (fd >= 0) StartWatcher(fd);
  }

  void CloseAudio() {
    if (audio_) SDL_CloseAudioDevice(audio_);
    audio_ = 0;
    if (audioUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioUp_ = false;
    if (alsa_) dlclose(alsa_);
    alsa_ = nullptr;
  }

  // The watcher reads hand-over requests itself, each connection with a short
  // limit, so that neither a silent client nor a busy interface thread holds up
  // another client; the interface thread is woken only to answer a whole request.
  void StartWatcher(int listenFd) {
    auto reader = std::make_unique<SingleInstanceReader>();
    if (!reader->Active()) return;
    if (pipe2(wakePipe_, O_CLOEXEC) != 0) return;
    watchedFd_ = listenFd;
    wakePending_ = false;
    watcher_ = std::thread([this, reader = std::move(reader)] {
      std::vector<pollfd> fds;
      bool owed = false;  // a request waits and the interface thread was not told
      for (;;) {
        fds.assign(1, pollfd{wakePipe_[0], POLLIN, 0});
        int timeout = reader->AddTo(fds);
        if (owed && (timeout < 0 || timeout > WakeRetryMs)) timeout = WakeRetryMs;
        if (poll(fds.data(), nfds_t(fds.size()), timeout) < 0) {
          if (errno == EINTR) continue;
          break;
        }
        if (fds[0].revents || (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL))) break;
        owed = reader->Process(fds, 1) || owed;
        // An event already on its way serves this request too: the interface
        // thread clears the flag before it takes the waiting requests.
        if (owed && wakePending_.exchange(true)) {
          owed = false;
        } else if (owed) {
          SDL_Event event{};
          event.type = wakeEvent_;
          owed = SDL_PushEvent(&event) != 1;  // a full queue: tried again shortly
          if (owed) wakePending_ = false;
        }
      }
    });
  }

  void ServeInstances() {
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
  }

  void Shutdown() {
    StopWatcher();
    if (activeHost == this) {
      SingleInstanceSetRaiseHandler(nullptr);
      activeHost = nullptr;
    }
    CloseAudio();
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (videoUp_) SDL_Quit();
    videoUp_ = false;
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool videoUp_ = false;
  bool shown_ = false;
  bool overlay_ = false;
  bool stylusDown_ = false;
  int deviceWidth_ = 0, deviceHeight_ = 0, zoom_ = 1;
  std::vector<uint32_t> frame_, overlaid_;
  int frameWidth_ = 0, frameHeight_ = 0;

  SDL_AudioDeviceID audio_ = 0;
  bool audioUp_ = false, audioFailed_ = false;
  void* alsa_ = nullptr;
  std::vector<float> tone_;

  bool singleInstance_ = false;
  Uint32 wakeEvent_ = Uint32(-1);
  int watchedFd_ = -1;
  std::thread watcher_;
  int wakePipe_[2] = {-1, -1};
  std::atomic<bool> wakePending_{false};
};

}  // namespace

std::unique_ptr<Host> MakeDesktopHost() { return std::make_unique<DesktopHost>(); }

void DeviceSetOverlayPainter(void (*painter)(HDC)) { overlayPainter = painter; }

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXO_ADDRESS_SANITIZER 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define VEXO_ADDRESS_SANITIZER 1
#endif
#ifdef VEXO_ADDRESS_SANITIZER
// Memory that outlives every run by the libraries' design, not ours to free: SDL
// starts D-Bus with every subsystem and never shuts it down (another part of a
// process may still use it), and fontconfig keeps what its first match of a pattern
// builds until FcFini, which the runtime calls only when the device stops. This file
// is always linked (the device makes its host here), so the hook is always seen.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libfontconfig.so\n";
}
#endif
