// What the runtime's parts ask of one another beyond the public headers: the shell's
// part in routing input and in rotation, and the reset of every part at DeviceStop.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

// The device's pixels for a length given at 96 DPI, halves upwards.
int DeviceScale(int length);

// One line of the shell's own text (the top bar, the menu bar, pop-up menus) in the
// system's sans-serif at 13 pixels for 96 DPI, on a transparent background.
void DrawShellText(HDC dc, const std::u16string& text, RECT rect, UINT format, COLORREF color,
                   bool bold);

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

void CountDefaultBeep();

void ResetClipboard();
// A text that stands in for the host's clipboard text until cleared (null).
void ClipboardSetStandIn(const std::u16string* text);
void ResetSystem();
// Commits and closes the registry store, so the next device run opens its own.
void ResetRegistry();
