// What the runtime's parts ask of the shell beyond its public calls: its part in
// routing input and in rotation, its text, and its reset at DeviceStop.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Types.h"

// One line of the shell's own text (the top bar, the menu bar, pop-up menus) in the
// system's sans-serif at 13 pixels for 96 DPI, on a transparent background.
void DrawShellText(HDC dc, const std::u16string& text, RECT rect, UINT format, COLORREF color,
                   bool bold);
// Paints a window of the shell: draw is given the device context and the client
// rectangle between BeginPaint and EndPaint, and is not called when there is no
// context to paint into.
void PaintShellWindow(HWND window, const std::function<void(HDC dc, const RECT& client)>& draw);

// The shell: an open pop-up menu takes the stylus, keys and characters before any
// window; true also for what it drops.
bool ShellTakesStylus(UINT message, POINT screenPoint);
bool ShellTakesKey(WORD virtualKey);
bool ShellTakesChar(char16_t unit);
bool ShellMenuIsOpen();
// Runs a command of the owner's menu bar as choosing it would; false when no pop-up
// offers it or its item is greyed once the pop-up is prepared.
bool ShellRunMenuCommand(HWND owner, UINT command);
// Rotation: the windows that covered the work area before the turn (for
// SHHandleWMSettingChange), then the bars laid out on the new screen.
void ShellNoteWorkAreaWindows(std::vector<HWND> windows);
void ShellLayoutBars();
void ResetShell();
