// The main window's procedure: the menu bar's life, the shell's activation record,
// the face's paint, skin reloads after a rotation, the locale's decimal separator,
// and stylus and keyboard messages handed to KeyInput as key presses.
#pragma once

#include "platform/Types.h"

extern SHACTIVATEINFO ActivationInfo;

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void UpdateDecimalSeparator();
