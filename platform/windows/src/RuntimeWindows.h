// The runtime's own windows (the top bar, the menu bar, a pop-up menu), what the
// rooms above ask the window code to tell them, and its part in the device's stop.
#pragma once

#include "platform/Types.h"

HWND CreateSystemWindow(WNDPROC proc, const RECT& screenRect, bool topmost);
void SetWindowRectQuiet(HWND window, const RECT& rect);  // no WM_SIZE: the runtime's own windows

// The window that shows the foreground window's title (the shell's top bar): it is
// invalidated whenever that title changes.
void SetTitleWindow(HWND window);
// Called after each top-level window the program makes (the single instance starts
// answering then); null: nothing.
void SetTopLevelWindowHook(void (*made)());

// Frees every window, class, timer and queued message (DeviceStop).
void ResetWindows();
