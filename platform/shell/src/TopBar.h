// The shell's top bar: the foreground window's title, and on the desktop the time.
#pragma once

// Makes the bar across the top of the screen (DeviceStart).
void OpenTopBar();
// Lays the bar out across the screen after a turn.
void LayoutTopBar();
// Forgets the bar, which DeviceStop frees with every window.
void ResetTopBar();
