// Tells a window when a file it shows has been saved again, so that an author sees
// an edited skin at once. The shell names the file by its device path; each time a
// program finishes writing it, or moves a new copy into its place, in the folder it
// is read from (or in the user's folder of the same name), the window is posted the
// message. Names are matched without regard to case, as device paths are. An idle
// program still sleeps: the desktop host wakes its wait only when a file changed.
#pragma once

#include "platform/Types.h"

// Replaces whatever was watched before; false when no folder of the path can be
// watched (nothing is then watched).
bool WatchDeviceFile(LPCWSTR devicePath, HWND window, UINT message);
void StopWatchingFiles();
