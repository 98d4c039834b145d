// The runtime's own windows (the top bar, the menu bar, a pop-up menu) and the
// window code's part in the device's stop.
#pragma once

#include "platform/Types.h"

HWND CreateSystemWindow(WNDPROC proc, const RECT& screenRect, bool topmost);
void SetWindowRectQuiet(HWND window, const RECT& rect);  // no WM_SIZE: the runtime's own windows

// Frees every window, class, timer and queued message (DeviceStop).
void ResetWindows();
