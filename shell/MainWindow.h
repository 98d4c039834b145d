// The main window's procedure: the menu bar's life, the shell's activation record,
// the screen-sized back buffer, skin reloads after a rotation, the locale's decimal
// separator, and stylus and keyboard messages handed to KeyInput as key presses.
#pragma once

#include "platform/Types.h"

extern SHACTIVATEINFO ActivationInfo;

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void UpdateDecimalSeparator();
void CreateBackBuffer();
void ReleaseBackBuffer();
