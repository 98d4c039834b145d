/*
 * Keeps a system window along the top edge of the screen and paints it: a filled band, the
 * foreground window's title at the left and, on the desktop host, the time at the right. One
 * static state links the calls: opening stores the window handle in it, layout and lookup read it,
 * and reset clears it. Painting records the minute it drew, and the timer compares that with the
 * current minute to decide whether to repaint. The device must be configured before opening, since
 * the size and host kind are read then.
 */
#include "platform/shell/src/TopBar.h"

#include <ctime>

#include "platform/core/src/DeviceState.h"
#include "platform/DeviceControls.h"
#include "platform/Gdi.h"
#include "platform/shell/src/ShellParts.h"
#include "platform/Window.h"
#include "platform/windows/src/RuntimeWindows.h"
#include "platform/windows/src/WindowTree.h"

namespace {

constexpr COLORREF TopBarColor = RGB(16, 40, 104);
constexpr COLORREF TopBarText = RGB(255, 255, 255);
constexpr UINT_PTR ClockTimer = 1;

struct TopBarState {
  HWND window = nullptr;
  // -1 lies outside the 0 to 1439 that MinuteOfDay gives, so it means no time has been drawn.
  int shownMinute = -1;
};

TopBarState& State() {
  static TopBarState state;
  return state;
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
  return UINT(60000 - msIntoMinute + 20);
}

// The top bar shows the foreground window's title; on the desktop also the time.
LRESULT TopBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TopBarState& d = State();
  if (message == WM_TIMER && wParam == ClockTimer) {
    if (MinuteOfDay() != d.shownMinute) {
      InvalidateRect(window, nullptr, FALSE);
      UpdateWindow(window);
    }
    // Set again at each firing because the distance to the next minute varies; a fixed period
    // would drift.
    SetTimer(window, ClockTimer, MsToNextMinute(), nullptr);
    return 0;
  }
  if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
  PaintShellWindow(window, [&d](HDC dc, const RECT& client) {
    HBRUSH brush = CreateSolidBrush(TopBarColor);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    int margin = DeviceScale(6);
    RECT text{client.left + margin, client.top, client.right - margin, client.bottom};
    if (DeviceConfiguration().host == HostKind::Desktop) {
      d.shownMinute = MinuteOfDay();
      // Minute 805 gives 1, 3, 2 and 5, so 13:25; the last digit needs no % 60 because 60 is a
      // multiple of 10.
      char16_t clock[6] = {
          char16_t(u'0' + d.shownMinute / 600),     char16_t(u'0' + d.shownMinute / 60 % 10), u':',
          char16_t(u'0' + d.shownMinute % 60 / 10), char16_t(u'0' + d.shownMinute % 10),      0};
      DrawShellText(dc, clock, text, DT_RIGHT | DT_VCENTER | DT_SINGLELINE, TopBarText, true);
      text.right -= DeviceScale(40);
    }
    if (HWND foreground = ForegroundWindow())
      DrawShellText(dc, foreground->title, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE, TopBarText,
                    true);
  });
  return 0;
}

}  // namespace

void OpenTopBar() {
  HWND bar =
      CreateSystemWindow(TopBarProc, RECT{0, 0, CurrentScreen().width, DeviceBarHeight()}, true);
  State().window = bar;
  SetTitleWindow(bar);
  if (DeviceConfiguration().host == HostKind::Desktop)
    SetTimer(bar, ClockTimer, MsToNextMinute(), nullptr);
}

void LayoutTopBar() {
  SetWindowRectQuiet(State().window, RECT{0, 0, CurrentScreen().width, DeviceBarHeight()});
}

void ResetTopBar() { State() = TopBarState{}; }

HWND DeviceTopBar() {
  HWND bar = State().window;
  return IsLiveWindow(bar) ? bar : nullptr;
}
