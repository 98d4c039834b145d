// What a user does to the device from outside, as a host or a script hands it over:
// input, a quarter turn, a change of the regional settings; and the shell's top bar.
#pragma once

#include <string>

#include "platform/Types.h"

// The shell's top bar: the window at screen point (1, 1), DeviceBarHeight() high, that
// shows the foreground window's title.
HWND DeviceTopBar();

// A quarter turn: the screen's sides swap and every top-level window receives
// WM_SETTINGCHANGE with SETTINGCHANGE_RESET.
void DeviceRotate();
// The regional settings change: GetLocaleInfoW gives the new separator and every
// top-level window receives WM_SETTINGCHANGE with wParam 0.
void DeviceSetDecimalSeparator(const std::u16string& separator);

// Input from outside the device. Screen coordinates are device pixels; stylus
// messages go to the capturing window, else to the window under the point, in its
// client coordinates. Characters and keys go to the foreground top-level window, or
// to the open pop-up menu, which takes them all: Down, Up, Home, End, Return, Space,
// Escape and letters move in it or choose.
void InputStylus(UINT message, int screenX, int screenY);  // WM_LBUTTONDOWN/MOUSEMOVE/UP
void InputChar(char16_t unit);                             // one WM_CHAR per code unit
void InputKeyDown(WORD virtualKey, bool control);          // WM_KEYDOWN (accelerators)
void InputClose();  // WM_CLOSE to the foreground window, dropping the typed keys queued
// The desktop's own keys for the foreground window's menu bar. A command runs in
// order with the input before it, as choosing its item would: its pop-up is prepared
// first (WM_INITMENUPOPUP), and a greyed item, or a command no pop-up offers, does
// nothing. With standIn, that text is the clipboard's while the command runs (the X
// primary selection replayed by Paste).
void InputMenuCommand(WORD command, const std::u16string* standIn = nullptr);
void InputOpenMenu(int button);  // as tapping the menu bar's button
bool InputCloseMenu();           // false when no pop-up was open
