// The emulated device: its screen, the shell's top bar, the host under it, the
// input it is handed and the pump that scripts and tests drive it with.

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>

#include "platform/Device.h"
#include "platform/FileWatch.h"
#include "platform/Gdi.h"
#include "platform/Image.h"
#include "platform/Shell.h"
#include "platform/src/DeviceState.h"
#include "platform/src/Host.h"
#include "platform/src/ResourceObjects.h"
#include "platform/src/RuntimeParts.h"
#include "platform/src/SingleInstance.h"
#include "platform/src/WindowTree.h"
#include "platform/System.h"
#include "platform/Window.h"

namespace {

constexpr int MaxScreenSide = 4096;
constexpr int MaxDpi = 960;
constexpr int TopBarHeight96 = 26;
constexpr COLORREF TopBarColor = RGB(16, 40, 104);
constexpr COLORREF TopBarText = RGB(255, 255, 255);
constexpr UINT_PTR ClockTimer = 1;

// A menu command waiting in the queue behind the input that came before it.
struct QueuedCommand {
  WORD command = 0;
  bool hasStandIn = false;
  std::u16string standIn;
};

struct Device {
  bool started = false;
  std::map<UINT_PTR, QueuedCommand> commands;  // by the id their queued message carries
  UINT_PTR nextCommand = 1;
  DeviceConfig config;
  std::unique_ptr<Host> host;
  // The current orientation: DeviceRotate swaps these two and leaves the sizes in config as they
  // were given.
  int width = 0;
  int height = 0;
  int dpi = 96;
  uint32_t beeps = 0;
  HWND topBar = nullptr;
  // Once WM_QUIT has been taken, every later DevicePump returns false with the same code until the
  // device is started again.
  bool quitTaken = false;
  int quitCode = 0;
  int shownMinute = -1;
};

Device& TheDevice() {
  static Device device;
  return device;
}

// Calls made before DeviceStart (or after DeviceStop) see a headless device of the
// default shape rather than a missing host.
Host& FallbackHost() {
  static std::unique_ptr<Host> host = MakeHeadlessHost();
  return *host;
}

int MinuteOfDay() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return local.tm_hour * 60 + local.tm_min;
}

// The clock's timer is due just after the next minute begins, so an idle device
// wakes once a minute rather than every second.
UINT MsToNextMinute() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const long msIntoMinute = long(now.tv_sec % 60) * 1000 + now.tv_nsec / 1000000;
  // At 59.990 seconds into the minute this gives 30 ms, and exactly on the minute 60020. The extra
  // 20 ms puts the firing past the boundary, so MinuteOfDay has already changed.
  return UINT(60000 - msIntoMinute + 20);
}

// The top bar shows the foreground window's title; on the desktop also the time.
LRESULT TopBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Device& d = TheDevice();
  if (message == WM_TIMER && wParam == ClockTimer) {
    if (MinuteOfDay() != d.shownMinute) {
      InvalidateRect(window, nullptr, FALSE);
      UpdateWindow(window);
    }
    SetTimer(window, ClockTimer, MsToNextMinute(), nullptr);
    return 0;
  }
  if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  if (!dc) return 0;
  RECT client{};
  GetClientRect(window, &client);
  HBRUSH brush = CreateSolidBrush(TopBarColor);
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  int margin = DeviceScale(6);
  RECT text{client.left + margin, client.top, client.right - margin, client.bottom};
  if (d.config.host == HostKind::Desktop) {
    // Recorded when drawn, not when the timer fires, so the timer compares against what the bar
    // really shows.
    d.shownMinute = MinuteOfDay();
    char16_t clock[6] = {
        char16_t(u'0' + d.shownMinute / 600),     char16_t(u'0' + d.shownMinute / 60 % 10), u':',
        char16_t(u'0' + d.shownMinute % 60 / 10), char16_t(u'0' + d.shownMinute % 10),      0};
    DrawShellText(dc, clock, text, DT_RIGHT | DT_VCENTER | DT_SINGLELINE, TopBarText, true);
    // Leaves 40 pixels at 96 DPI (80 at 192) to the clock, so the title's rectangle ends before
    // it.
    text.right -= DeviceScale(40);
  }
  if (HWND foreground = ForegroundWindow())
    DrawShellText(dc, foreground->title, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE, TopBarText,
                  true);
  EndPaint(window, &paint);
  return 0;
}

bool Refuse(const char* why) {
  std::fprintf(stderr, "vexocalc: cannot start the device: %s\n", why);
  return false;
}

std::unique_ptr<Host> MakeHost(HostKind kind) {
  switch (kind) {
    case HostKind::Headless: return MakeHeadlessHost();
    case HostKind::Desktop: return MakeDesktopHost();
  }
  return nullptr;
}

}  // namespace

// Adding 48, half of 96, rounds to the nearest pixel: 26 at 120 DPI is 3168 / 96 = 33, where plain
// division would give 32.
int DeviceScale(int length) { return (length * CurrentScreen().dpi + 48) / 96; }

ScreenShape CurrentScreen() {
  const Device& d = TheDevice();
  if (!d.started) return ScreenShape{240, 320, 96};
  return ScreenShape{d.width, d.height, d.dpi};
}

Host& CurrentHost() {
  Device& d = TheDevice();
  return d.host ? *d.host : FallbackHost();
}

// A running device is stopped before the new configuration is checked, so a refused start still
// leaves no device running. The checks and the making of the host come before any field is
// written.
bool DeviceStart(const DeviceConfig& config) {
  Device& d = TheDevice();
  if (d.started) DeviceStop();
  if (config.width <= 0 || config.height <= 0 || config.width > MaxScreenSide ||
      config.height > MaxScreenSide)
    return Refuse("the screen size must be between 1 and 4096 pixels a side");
  if (config.dpi < 0 || config.dpi > MaxDpi) return Refuse("the DPI must be between 1 and 960");
  std::unique_ptr<Host> host = MakeHost(config.host);
  if (!host) return Refuse("there is no host of that kind");
  d.config = config;
  d.width = config.width;
  d.height = config.height;
  // A DPI of 0 is chosen from the size: 240 by 320 gets 96, while a side of 480 or more gets 192.
  d.dpi = config.dpi ? config.dpi : (config.width >= 480 || config.height >= 480 ? 192 : 96);
  d.beeps = 0;
  d.quitTaken = false;
  d.quitCode = 0;
  d.host = std::move(host);
  // Set before the host starts, so CurrentScreen and CurrentHost already answer for this device
  // during Start. A failed Start has to undo it.
  d.started = true;
  if (!d.host->Start(config)) {
    d.host.reset();
    d.started = false;
    d.config = DeviceConfig{};
    return false;
  }
  // Made only once the device counts as started: DeviceBarHeight scales by CurrentScreen, which
  // would otherwise answer 96 DPI and give a 26-pixel bar where 192 DPI needs 52.
  d.topBar = CreateSystemWindow(TopBarProc, RECT{0, 0, d.width, DeviceBarHeight()}, true);
  if (config.host == HostKind::Desktop) SetTimer(d.topBar, ClockTimer, MsToNextMinute(), nullptr);
  return true;
}

void DeviceStop() {
  Device& d = TheDevice();
  if (!d.started) return;
  // The parts are reset while the host, the configuration and the started flag are still in place,
  // so whatever they ask of the device is answered for the one being stopped. Only the last
  // assignment returns every field, the command ids included, to its default.
  if (d.config.singleInstance) SingleInstanceStop();
  StopWatchingFiles();
  ResetShell();
  ResetWindows();
  ResetResources();
  ResetClipboard();
  d.commands.clear();
  ResetSystem();
  ResetRegistry();
  d.host.reset();
  d = Device{};
}

const DeviceConfig& DeviceConfiguration() { return TheDevice().config; }

HWND DeviceTopBar() {
  HWND bar = TheDevice().topBar;
  return IsLiveWindow(bar) ? bar : nullptr;
}

int DeviceBarHeight() { return DeviceScale(TopBarHeight96); }

int GetSystemMetrics(int index) {
  ScreenShape s = CurrentScreen();
  switch (index) {
    case SM_CXSCREEN: return s.width;
    case SM_CYSCREEN: return s.height;
    default: return 0;
  }
}

void DeviceRotate() {
  Device& d = TheDevice();
  if (!d.started) return;
  int bar = DeviceBarHeight();
  std::vector<HWND> covering;
  for (HWND w : UserTopLevelWindows()) {
    // Measured against the old size, so this must precede the swap. At 240 by 320 and 96 DPI, a
    // window from (0, 26) to (240, 320) counts, as does one ending at 294, which leaves a menu
    // bar's height free.
    RECT r = WindowScreenRect(w);
    if (r.left == 0 && r.top == bar && r.right == d.width &&
        (r.bottom == d.height || r.bottom == d.height - bar))
      covering.push_back(w);
  }
  // Held over the resize, the layout and the windows' own handling, then released below; a return
  // added in between would leave it held.
  HoldBusyPresents(true);
  std::swap(d.width, d.height);
  d.host->ScreenResized(d.width, d.height);
  SetWindowRectQuiet(d.topBar, RECT{0, 0, d.width, bar});
  ShellNoteWorkAreaWindows(std::move(covering));
  ShellLayoutBars();
  // SendMessageW returns only after the window has handled the message, so the covering list is
  // still set while they answer and is emptied afterwards. A handler may destroy a window further
  // on, hence the IsWindow test.
  for (HWND w : UserTopLevelWindows())
    if (IsWindow(w)) SendMessageW(w, WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
  ShellNoteWorkAreaWindows({});
  HoldBusyPresents(false);
  NoteScreenChanged();
}

void DeviceSetDecimalSeparator(const std::u16string& separator) {
  Device& d = TheDevice();
  if (!d.started) return;
  // Stored before the windows are told, so a handler that reads the configuration finds the new
  // separator.
  d.config.decimalSeparator = separator;
  for (HWND w : UserTopLevelWindows())
    if (IsWindow(w)) SendMessageW(w, WM_SETTINGCHANGE, 0, 0);
}

void InputStylus(UINT message, int x, int y) {
  if (!TheDevice().started) return;
  if (message != WM_LBUTTONDOWN && message != WM_MOUSEMOVE && message != WM_LBUTTONUP) return;
  // Far outside the screen is as good as just outside it, and keeps sums in range.
  x = std::clamp(x, -MaxScreenSide, 2 * MaxScreenSide);
  y = std::clamp(y, -MaxScreenSide, 2 * MaxScreenSide);
  POINT p{x, y};
  if (ShellTakesStylus(message, p)) return;
  // A window that has captured the stylus gets the message wherever the point lies, so a drag
  // continues outside it.
  HWND target = GetCapture();
  if (!target) target = WindowFromPoint(p);
  if (!target) return;
  RECT r = WindowScreenRect(target);
  // From screen to client coordinates: with a window at top 26 and a client origin of 0, screen y
  // 100 becomes 74. A captured drag can make these negative, so the receiver must read each 16-bit
  // half as signed.
  int cx = x - r.left - target->clientOrigin.x, cy = y - r.top - target->clientOrigin.y;
  WPARAM buttons = message == WM_LBUTTONUP ? 0 : 1;
  PostInputMessage(target, message, buttons, MAKELPARAM(cx, cy), false);
}

void InputChar(char16_t unit) {
  if (!TheDevice().started) return;
  if (ShellTakesChar(unit)) return;
  if (HWND target = ForegroundWindow()) PostInputMessage(target, WM_CHAR, unit, 1, false);
}

void InputKeyDown(WORD virtualKey, bool control) {
  if (!TheDevice().started) return;
  if (ShellTakesKey(virtualKey)) return;
  if (HWND target = ForegroundWindow())
    PostInputMessage(target, WM_KEYDOWN, virtualKey, 1, control);
}

// Runs when the queue reaches the command, through the loop's own dispatch.
void RunQueuedCommand(HWND window, UINT, UINT_PTR id, DWORD) {
  Device& d = TheDevice();
  auto it = d.commands.find(id);
  // DeviceStop empties the map, so a message that outlives its command finds nothing and does
  // nothing.
  if (it == d.commands.end()) return;
  QueuedCommand queued = std::move(it->second);
  // Removed before it runs, so the command may queue others or clear the map without disturbing
  // the copy in use.
  d.commands.erase(it);
  if (!d.started || !IsWindow(window)) return;
  if (queued.hasStandIn) ClipboardSetStandIn(&queued.standIn);
  ShellRunMenuCommand(window, queued.command);
  if (queued.hasStandIn) ClipboardSetStandIn(nullptr);
}

void InputMenuCommand(WORD command, const std::u16string* standIn) {
  Device& d = TheDevice();
  if (!d.started || ShellMenuIsOpen()) return;
  HWND target = ForegroundWindow();
  if (!target) return;
  UINT_PTR id = d.nextCommand++;
  d.commands[id] = QueuedCommand{command, standIn != nullptr, standIn ? *standIn : u""};
  // A WM_TIMER with a procedure in lParam is dispatched to that procedure instead of the window's
  // own, so the id cannot be mistaken for one of the window's timers.
  PostInputMessage(target, WM_TIMER, id, reinterpret_cast<LPARAM>(&RunQueuedCommand), false);
}

void InputOpenMenu(int button) {
  if (!TheDevice().started || ShellMenuIsOpen()) return;
  if (HWND target = ForegroundWindow()) ShellOpenMenu(target, button);
}

bool InputCloseMenu() {
  if (!TheDevice().started || !ShellMenuIsOpen()) return false;
  ShellCloseMenu();
  return true;
}

void InputClose() {
  if (!TheDevice().started) return;
  if (HWND target = ForegroundWindow()) PostInputMessage(target, WM_CLOSE, 0, 0, false);
}

// Returns true when the time is up with the device still running, and false when it is not started
// or has quit. A wait of 0 still empties the queue once.
bool DevicePump(uint32_t waitMs, int* exitCode) {
  Device& d = TheDevice();
  if (!d.started) return false;
  if (d.quitTaken) {
    if (exitCode) *exitCode = d.quitCode;
    return false;
  }
  Host& host = *d.host;
  uint64_t target = host.NowMs() + waitMs;
  for (;;) {
    MSG msg{};
    // Runs until the queue is empty, including messages the handlers post, so a call can last
    // longer than waitMs.
    while (TakeMessage(&msg, nullptr, 0, 0, true)) {
      if (msg.message == WM_QUIT) {
        d.quitTaken = true;
        d.quitCode = int(msg.wParam);
        if (exitCode) *exitCode = d.quitCode;
        PresentIfChanged();
        return false;
      }
      // The pump stands in for the program's own loop, so keys meet the table the
      // program loaded, as they would there.
      HACCEL table = LastLoadedAccelerators();
      if (!(table && msg.hwnd && TranslateAcceleratorW(msg.hwnd, table, &msg))) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    PresentIfChanged();
    uint64_t now = host.NowMs();
    if (now >= target) return true;
    int64_t wait = int64_t(target - now);
    int64_t timer = MillisecondsToNextTimer();
    // Wakes for whichever comes first: with 500 ms left and a timer due in 120, it waits 120 and
    // goes round again. A negative value means no timer is pending.
    if (timer >= 0 && timer < wait) wait = timer;
    host.WaitForInput(int(std::min<int64_t>(wait, INT_MAX)));
  }
}

std::vector<uint32_t> DeviceScreen(int* width, int* height) {
  std::vector<uint32_t> pixels;
  ScreenShape s = CurrentScreen();
  // A stopped device reports 0 by 0 and no pixels, not the default shape CurrentScreen would give;
  // DeviceScreenshot relies on the empty result to fail without writing.
  if (width) *width = TheDevice().started ? s.width : 0;
  if (height) *height = TheDevice().started ? s.height : 0;
  if (TheDevice().started) {
    pixels.resize(size_t(s.width) * size_t(s.height));
    ComposedScreenPixels().Compose(RECT{0, 0, s.width, s.height}, pixels.data(), size_t(s.width));
  }
  return pixels;
}

bool DeviceScreenshot(const std::string& pngPath) {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels = DeviceScreen(&width, &height);
  return !pixels.empty() && SavePngFile(pngPath, pixels.data(), width, height);
}

void CountDefaultBeep() { ++TheDevice().beeps; }

uint32_t DeviceBeepCount() { return TheDevice().beeps; }

uint64_t DeviceClockMs() { return CurrentHost().NowMs(); }
