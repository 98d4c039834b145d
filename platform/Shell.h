// The shell's services: the menu bar at the bottom of the screen (one button per
// pop-up of the menu, answering the toolbar messages TB_BUTTONCOUNT, TB_GETBUTTON,
// TB_GETBUTTONINFOW and TB_SETBUTTONINFOW), activation and setting changes.
// Tapping a button sends WM_INITMENUPOPUP to the owner, then shows its pop-up above
// the bar; choosing an enabled item posts WM_COMMAND with its id.
#pragma once

#include "platform/Types.h"

BOOL SHCreateMenuBar(SHMENUBARINFO* info);
HWND SHFindMenuBar(HWND owner);
BOOL SHHandleWMActivate(HWND window, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info,
                        DWORD flags);
BOOL SHHandleWMSettingChange(HWND window, WPARAM wParam, LPARAM lParam,
                             SHACTIVATEINFO* info);  // a reset resizes a full-screen window
