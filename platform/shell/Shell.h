// The shell's services: the menu bar at the bottom of the screen (one button per
// pop-up of the menu, answering the toolbar messages TB_BUTTONCOUNT, TB_GETBUTTON,
// TB_GETBUTTONINFOW and TB_SETBUTTONINFOW), activation and setting changes.
// Tapping a button sends WM_INITMENUPOPUP to the owner, then shows its pop-up above
// the bar; choosing an enabled item posts WM_COMMAND with its id. A bar built from a
// menu (SHCMBF_HMENU) gives its buttons the commands 40001, 40002, ... in order;
// TB_GETBUTTONINFOW and TB_SETBUTTONINFOW find a button by its command and return
// non-zero on success, also for the first button.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/Types.h"

BOOL SHCreateMenuBar(SHMENUBARINFO* info);
HWND SHFindMenuBar(HWND owner);
BOOL SHHandleWMActivate(HWND window, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info,
                        DWORD flags);
BOOL SHHandleWMSettingChange(HWND window, WPARAM wParam, LPARAM lParam,
                             SHACTIVATEINFO* info);  // a reset resizes a full-screen window

// For scripts, as a user's taps would do it: opening the menu of a bar button
// (WM_INITMENUPOPUP first), the open menu's items (text, enabled), choosing one
// (false when greyed or there is none) and closing it; the bar's button texts.
bool ShellOpenMenu(HWND owner, int button);
std::vector<std::pair<std::u16string, bool>> ShellOpenMenuItems();
bool ShellChooseMenuItem(int position);
void ShellCloseMenu();
std::vector<std::u16string> ShellMenuBarTexts(HWND owner);
