// The hint box that shows "Backspace" or "Set Memory" while the stylus rests on the
// key for 300 ms: a pale yellow box above the point of contact, against the left or
// right edge of the screen, made of two windows so that the part that reaches above
// the main window shows over the shell's top bar.
#pragma once

#include "engine/Text.h"
#include "platform/Types.h"

class HoldTooltip {
 public:
  virtual ~HoldTooltip() = default;

  void Start(int x, int y, const Text& text, HWND owner);
  void Stop();
  static void OnTimer(HWND, UINT, UINT_PTR, DWORD);
  void MeasureText();
  static LRESULT TooltipWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // What a script or a test may ask: the text while the box is shown, else empty.
  Text ShownText() const { return tooltipWindow ? text : Text(); }
  HWND Window() const { return tooltipWindow; }
  HWND TopBarPart() const { return TopBarWindow; }
  SIZE TextSize() const { return SIZE{textWidth, textHeight}; }

 private:
  void OnTimerFired();

  UINT_PTR timerId = 0;
  int32_t y = 0;
  int32_t x = 0;
  int32_t active = 0;
  HWND owner = nullptr;
  HWND TopBarWindow = nullptr;
  HWND tooltipWindow = nullptr;
  int32_t textWidth = 0;
  int32_t textHeight = 0;
  Text text;
};

extern HoldTooltip Tooltip;
