/*
 * Shows a hint after a delay and takes it down again. Start stores the text and position and sets
 * a timer; when it fires, OnTimer passes the call to the global Tooltip, which measures the text
 * and creates two windows of one class. Their shared window procedure paints from Tooltip's
 * fields, so the measuring has to come before the windows. Stop undoes whichever stage was
 * reached.
 */
#include "shell/HoldTooltip.h"

#include "platform/Gdi.h"
#include "platform/Window.h"
#include "shell/Startup.h"

namespace {

constexpr UINT_PTR TimerIdentifier = 1234;
constexpr UINT HoldDelayMs = 300;
constexpr LPCWSTR TooltipClass = u"VexoCalcTooltipWnd";
constexpr COLORREF PaleYellow = 0xE1FFFF;
constexpr DWORD TooltipStyle = WS_CHILD | WS_VISIBLE | WS_BORDER;
constexpr int TopBarHeight = 26;
constexpr int HintFontHeight = 12;

int SX(int length) { return ScaleToDpi(length, DpiX); }
int SY(int length) { return ScaleToDpi(length, DpiY); }

// Measuring and painting use this one font, so the box always fits its text.
HFONT CreateHintFont() {
  LOGFONTW font{};
  // A negative lfHeight asks for the height of the characters themselves; a positive one would
  // include the internal leading.
  font.lfHeight = -SY(HintFontHeight);
  font.lfWeight = FW_NORMAL;
  return CreateFontIndirectW(&font);
}

int ScreenWidth() {
  HDC screen = GetDC(nullptr);
  int width = GetDeviceCaps(screen, HORZRES);
  ReleaseDC(nullptr, screen);
  return width;
}

void RegisterTooltipClass() {
  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = HoldTooltip::TooltipWndProc;
  wc.hInstance = Instance;
  wc.hbrBackground = GetStockObject(WHITE_BRUSH);
  wc.lpszClassName = TooltipClass;
  RegisterClassW(&wc);  // already registered after the first hint: that is fine
}

}  // namespace

void HoldTooltip::Start(int pointX, int top, const Text& hint, HWND ownerWindow) {
  // A press without a release before it (a second stylus down) must not leave the
  // earlier timer running or its box on the screen.
  Stop();
  text = hint;
  owner = ownerWindow;
  y = top;
  x = pointX;
  active = 1;
  // With no window given, SetTimer makes up its own identifier, so the returned one must be kept
  // for KillTimer.
  timerId = SetTimer(nullptr, TimerIdentifier, HoldDelayMs, OnTimer);
}

void HoldTooltip::OnTimer(HWND, UINT, UINT_PTR, DWORD) { Tooltip.OnTimerFired(); }

void HoldTooltip::OnTimerFired() {
  // A timer repeats until killed, and the hint needs one firing only. Killing does not remove a
  // WM_TIMER already queued, hence the check of active.
  KillTimer(nullptr, timerId);
  if (!active) return;
  MeasureText();
  RegisterTooltipClass();
  SetCapture(owner);
  int width = textWidth + SX(4);
  int height = textHeight + SY(4);
  int screenWidth = ScreenWidth();
  int left = 0;
  // The box goes against the edge on the side of the contact. At 96 DPI on a screen 240 wide, a
  // box 60 wide starts at 179 for x = 200 and at 0 for x = 120.
  if (x > screenWidth / 2) left = screenWidth - SX(1) - width;
  HWND topBar = WindowFromPoint(POINT{1, 1});
  tooltipWindow = CreateWindowExW(0, TooltipClass, text.c_str(), TooltipStyle, left, y, width,
                                  height, owner, nullptr, Instance, nullptr);
  // A child window is clipped to its parent, so a box with a negative y needs a second window in
  // the top bar. There y = -15 becomes 11 at 96 DPI.
  int shift = SY(TopBarHeight);
  TopBarWindow = CreateWindowExW(0, TooltipClass, text.c_str(), TooltipStyle, left, y + shift,
                                 width, height + shift, topBar, nullptr, Instance, nullptr);
}

void HoldTooltip::MeasureText() {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateHintFont();
  HFONT previous = SelectObject(dc, font);
  SIZE extent{};
  GetTextExtentExPointW(dc, text.c_str(), int(text.size()), 0, nullptr, nullptr, &extent);
  SelectObject(dc, previous);
  DeleteObject(font);
  DeleteDC(dc);
  textWidth = extent.cx;
  textHeight = extent.cy;
}

// Also called on releases that showed no hint: it then returns before ReleaseCapture and the
// repaint. Clearing the handles makes a second call harmless and ShownText empty.
void HoldTooltip::Stop() {
  KillTimer(nullptr, timerId);
  active = 0;
  if (!tooltipWindow && !TopBarWindow) return;
  if (tooltipWindow) DestroyWindow(tooltipWindow);
  if (TopBarWindow) DestroyWindow(TopBarWindow);
  ReleaseCapture();
  tooltipWindow = nullptr;
  TopBarWindow = nullptr;
  InvalidateRect(owner, nullptr, TRUE);
  UpdateWindow(owner);
}

LRESULT HoldTooltip::TooltipWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  RECT box{0, 0, Tooltip.textWidth + SX(4), Tooltip.textHeight + SY(2)};
  HBRUSH brush = CreateSolidBrush(PaleYellow);
  FillRect(dc, &box, brush);
  DeleteObject(brush);
  SetBkMode(dc, TRANSPARENT);
  RECT textRect{box.left - SX(2), box.top - SX(1), box.right, box.bottom - SX(1)};
  HFONT font = CreateHintFont();
  HFONT previous = SelectObject(dc, font);
  DrawTextW(dc, Tooltip.text.c_str(), int(Tooltip.text.size()), &textRect,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, previous);
  DeleteObject(font);
  EndPaint(window, &paint);
  return DefWindowProcW(window, WM_PAINT, wParam, lParam);
}
