// The emulated device put together: its start and stop over every room of the
// runtime, the host under it, and the pump that scripts and tests drive it with.

#include "platform/Device.h"
#include "platform/drawing/src/FontCache.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/core/src/DeviceState.h"
#include "platform/core/src/ResourceObjects.h"
#include "platform/core/src/StderrLine.h"
#include "platform/FileWatch.h"
#include "platform/hosts/src/DesktopHost.h"
#include "platform/Image.h"
#include "platform/shell/src/DeviceControlsParts.h"
#include "platform/shell/src/ShellParts.h"
#include "platform/shell/src/TopBar.h"
#include "platform/store/src/RegistryReset.h"
#include "platform/system/src/SingleInstance.h"
#include "platform/system/src/SystemParts.h"
#include "platform/Window.h"
#include "platform/windows/src/MessageQueue.h"
#include "platform/windows/src/RuntimeWindows.h"
#include "platform/windows/src/ScreenComposition.h"

namespace {

constexpr int MaxDpi = 960;
// How often changes held for a store another process has locked are tried again.
constexpr UINT HeldChangesRetryMs = 250;
// Zero means no retry timer is set; stopping the device also zeroes it.
UINT_PTR heldChangesTimer = 0;

// A true result leaves the repeating timer running for another try. On false it is killed and its
// id cleared, so the next held change can set a new one.
void RetryHeldChangesOnTimer(HWND, UINT, UINT_PTR id, DWORD) {
  if (RetryHeldChanges()) return;
  KillTimer(nullptr, id);
  heldChangesTimer = 0;
}

// Installed as the held-changes hook by DeviceStart. Calls made while a timer is running add no
// second one.
void RetryHeldChangesSoon() {
  if (!heldChangesTimer)
    heldChangesTimer = SetTimer(nullptr, 0, HeldChangesRetryMs, RetryHeldChangesOnTimer);
}

// What the pump learnt of the program's end.
struct Quit {
  bool taken = false;
  int code = 0;
};

Quit& TheQuit() {
  static Quit quit;
  return quit;
}

bool Refuse(const DeviceConfig& config, const char* why) {
  SayOnStderr(config.names.program, "cannot start the device: %s\n", why);
  return false;
}

// A value outside the enumeration gives null, which DeviceStart refuses.
std::unique_ptr<Host> MakeHost(HostKind kind) {
  switch (kind) {
    case HostKind::Headless: return MakeHeadlessHost();
    case HostKind::Desktop: return MakeDesktopHost();
  }
  return nullptr;
}

}  // namespace

// A running device is stopped before the new configuration is checked, so a refused configuration
// leaves none running. The checks come before the new values are stored.
bool DeviceStart(const DeviceConfig& config) {
  DeviceState& d = TheDeviceState();
  if (d.started) DeviceStop();
  if (config.width <= 0 || config.height <= 0 || config.width > MaxScreenSide ||
      config.height > MaxScreenSide)
    return Refuse(config, "the screen size must be between 1 and 4096 pixels a side");
  // Zero passes here and asks for the default chosen below.
  if (config.dpi < 0 || config.dpi > MaxDpi)
    return Refuse(config, "the DPI must be between 1 and 960");
  std::unique_ptr<Host> host = MakeHost(config.host);
  if (!host) return Refuse(config, "there is no host of that kind");
  d.config = config;
  d.width = config.width;
  d.height = config.height;
  // With no DPI given, one side of 480 or more selects 192: 480x320 gets 192, 320x240 gets 96.
  d.dpi = config.dpi ? config.dpi : (config.width >= 480 || config.height >= 480 ? 192 : 96);
  d.beeps = 0;
  TheQuit() = Quit{};
  d.host = std::move(host);
  d.started = true;
  // The host starts with the device state already filled in and marked started; a failure takes
  // back the host, the mark and the configuration.
  if (!d.host->Start(config)) {
    d.host.reset();
    d.started = false;
    d.config = DeviceConfig{};
    return false;
  }
  OpenTopBar();
  SetHeldChangesHook(RetryHeldChangesSoon);
  // The first top-level window of a single instance starts answering for it.
  if (config.singleInstance) {
    SingleInstanceUseName(config.names.program);
    SetTopLevelWindowHook([] { SingleInstanceListen(); });
  }
  return true;
}

// Does nothing when the device is not started, so a second call is harmless. The host outlives the
// resets above its own, and the state is cleared after them because the configuration is still
// read at the top.
void DeviceStop() {
  DeviceState& d = TheDeviceState();
  if (!d.started) return;
  if (d.config.singleInstance) SingleInstanceStop();
  RememberFontGlyphs();  // while the cache folder is known
  StopWatchingFiles();
  ResetShell();
  ResetWindows();
  heldChangesTimer = 0;
  ResetResources();
  ResetClipboard();
  ResetDeviceControls();
  ResetSystem();
  ResetRegistry();
  d.host.reset();
  d = DeviceState{};
  TheQuit() = Quit{};
  ResetTopBar();
}

// Each round takes all waiting messages, presents the screen, then waits for input, the next timer
// or the deadline, whichever is nearest. The deadline is tested after the messages, so a wait of 0
// still handles what is queued.
bool DevicePump(uint32_t waitMs, int* exitCode) {
  DeviceState& d = TheDeviceState();
  if (!d.started) return false;
  Quit& quit = TheQuit();
  // The quit is remembered: later calls return false with the same exit code until the device is
  // stopped or started again.
  if (quit.taken) {
    if (exitCode) *exitCode = quit.code;
    return false;
  }
  Host& host = *d.host;
  uint64_t target = host.NowMs() + waitMs;
  for (;;) {
    MSG msg{};
    while (TakeMessage(&msg, nullptr, 0, 0, true)) {
      if (msg.message == WM_QUIT) {
        quit.taken = true;
        quit.code = int(msg.wParam);
        if (exitCode) *exitCode = quit.code;
        // Changes drawn before the quit message are still presented.
        PresentIfChanged();
        return false;
      }
      // The pump stands in for the program's own loop, so keys meet the table the
      // program loaded, as they would there.
      HACCEL table = LastLoadedAccelerators();
      // A key the table translates is not dispatched as well, or it would act twice. Messages
      // without a window skip the table.
      if (!(table && msg.hwnd && TranslateAcceleratorW(msg.hwnd, table, &msg))) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    PresentIfChanged();
    uint64_t now = host.NowMs();
    if (now >= target) return true;
    // A timer due sooner shortens the wait: with 100 ms left and a timer due in 30, the host waits
    // 30 and the loop runs again. A negative timer value sets no limit.
    int64_t wait = int64_t(target - now);
    int64_t timer = MillisecondsToNextTimer();
    if (timer >= 0 && timer < wait) wait = timer;
    // waitMs can exceed what an int holds, so a long wait is cut to INT_MAX and the loop waits for
    // the rest.
    host.WaitForInput(int(std::min<int64_t>(wait, INT_MAX)));
  }
}

// Without a started device the sizes given are 0 and the result is empty, which DeviceScreenshot
// takes as failure. Either size pointer may be null.
std::vector<uint32_t> DeviceScreen(int* width, int* height) {
  std::vector<uint32_t> pixels;
  ScreenShape s = CurrentScreen();
  const bool started = TheDeviceState().started;
  if (width) *width = started ? s.width : 0;
  if (height) *height = started ? s.height : 0;
  if (started) {
    pixels.resize(size_t(s.width) * size_t(s.height));
    // Rows are packed without padding, so the row length passed is the screen width in pixels.
    ComposedScreenPixels().Compose(RECT{0, 0, s.width, s.height}, pixels.data(), size_t(s.width));
  }
  return pixels;
}

bool DeviceScreenshot(const std::string& pngPath) {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels = DeviceScreen(&width, &height);
  return !pixels.empty() && SavePngFile(pngPath, pixels.data(), width, height);
}
