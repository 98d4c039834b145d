// Input and the device's controls, routed as the shell would: an open pop-up menu
// takes the stylus and Escape before any window does.
#include "platform/DeviceControls.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/core/src/DeviceState.h"
#include "platform/Shell.h"
#include "platform/shell/src/DeviceControlsParts.h"
#include "platform/shell/src/ShellParts.h"
#include "platform/shell/src/TopBar.h"
#include "platform/system/src/SystemParts.h"
#include "platform/Window.h"
#include "platform/windows/src/MessageQueue.h"
#include "platform/windows/src/ScreenComposition.h"
#include "platform/windows/src/WindowTree.h"

namespace {

// A menu command waiting in the queue behind the input that came before it.
struct QueuedCommand {
  WORD command = 0;
  bool hasStandIn = false;
  std::u16string standIn;
};

struct Commands {
  std::map<UINT_PTR, QueuedCommand> waiting;  // by the id their queued message carries
  UINT_PTR next = 1;
};

Commands& TheCommands() {
  static Commands commands;
  return commands;
}

bool Started() { return TheDeviceState().started; }

// Runs when the queue reaches the command, through the loop's own dispatch.
void RunQueuedCommand(HWND window, UINT, UINT_PTR id, DWORD) {
  auto& waiting = TheCommands().waiting;
  auto it = waiting.find(id);
  if (it == waiting.end()) return;
  QueuedCommand queued = std::move(it->second);
  waiting.erase(it);
  if (!Started() || !IsWindow(window)) return;
  if (queued.hasStandIn) ClipboardSetStandIn(&queued.standIn);
  ShellRunMenuCommand(window, queued.command);
  if (queued.hasStandIn) ClipboardSetStandIn(nullptr);
}

}  // namespace

void DeviceRotate() {
  DeviceState& d = TheDeviceState();
  if (!d.started) return;
  int bar = DeviceBarHeight();
  std::vector<HWND> covering;
  for (HWND w : UserTopLevelWindows()) {
    RECT r = WindowScreenRect(w);
    if (r.left == 0 && r.top == bar && r.right == d.width &&
        (r.bottom == d.height || r.bottom == d.height - bar))
      covering.push_back(w);
  }
  HoldBusyPresents(true);
  std::swap(d.width, d.height);
  d.host->ScreenResized(d.width, d.height);
  LayoutTopBar();
  ShellNoteWorkAreaWindows(std::move(covering));
  ShellLayoutBars();
  for (HWND w : UserTopLevelWindows())
    if (IsWindow(w)) SendMessageW(w, WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
  ShellNoteWorkAreaWindows({});
  HoldBusyPresents(false);
  NoteScreenChanged();
}

void DeviceSetDecimalSeparator(const std::u16string& separator) {
  DeviceState& d = TheDeviceState();
  if (!d.started) return;
  d.config.decimalSeparator = separator;
  for (HWND w : UserTopLevelWindows())
    if (IsWindow(w)) SendMessageW(w, WM_SETTINGCHANGE, 0, 0);
}

void InputStylus(UINT message, int x, int y) {
  if (!Started()) return;
  if (message != WM_LBUTTONDOWN && message != WM_MOUSEMOVE && message != WM_LBUTTONUP) return;
  // Far outside the screen is as good as just outside it, and keeps sums in range.
  x = std::clamp(x, -MaxScreenSide, 2 * MaxScreenSide);
  y = std::clamp(y, -MaxScreenSide, 2 * MaxScreenSide);
  POINT p{x, y};
  if (ShellTakesStylus(message, p)) return;
  HWND target = GetCapture();
  if (!target) target = WindowFromPoint(p);
  if (!target) return;
  RECT r = WindowScreenRect(target);
  int cx = x - r.left - target->clientOrigin.x, cy = y - r.top - target->clientOrigin.y;
  WPARAM buttons = message == WM_LBUTTONUP ? 0 : 1;
  PostInputMessage(target, message, buttons, MAKELPARAM(cx, cy), false);
}

void InputChar(char16_t unit) {
  if (!Started()) return;
  if (ShellTakesChar(unit)) return;
  if (HWND target = ForegroundWindow()) PostInputMessage(target, WM_CHAR, unit, 1, false);
}

void InputKeyDown(WORD virtualKey, bool control) {
  if (!Started()) return;
  if (ShellTakesKey(virtualKey)) return;
  if (HWND target = ForegroundWindow())
    PostInputMessage(target, WM_KEYDOWN, virtualKey, 1, control);
}

void InputMenuCommand(WORD command, const std::u16string* standIn) {
  if (!Started() || ShellMenuIsOpen()) return;
  HWND target = ForegroundWindow();
  if (!target) return;
  Commands& c = TheCommands();
  UINT_PTR id = c.next++;
  c.waiting[id] = QueuedCommand{command, standIn != nullptr, standIn ? *standIn : u""};
  PostInputMessage(target, WM_TIMER, id, reinterpret_cast<LPARAM>(&RunQueuedCommand), false);
}

void InputOpenMenu(int button) {
  if (!Started() || ShellMenuIsOpen()) return;
  if (HWND target = ForegroundWindow()) ShellOpenMenu(target, button);
}

bool InputCloseMenu() {
  if (!Started() || !ShellMenuIsOpen()) return false;
  ShellCloseMenu();
  return true;
}

void InputClose() {
  if (!Started()) return;
  // Each typed key holds the thread for its turn: keys still waiting would keep the
  // program from ending for seconds, so a program asked to end runs none of them.
  DropQueuedKeys();
  if (HWND target = ForegroundWindow()) PostInputMessage(target, WM_CLOSE, 0, 0, false);
}

void ResetDeviceControls() { TheCommands() = Commands{}; }
