// Live reload for skin authors: the skin file in use is watched while the window
// runs, and saving it shows the new face at once with the calculator's state kept.
// A file that cannot be loaded, or whose key map holds no display area or no key,
// keeps the face shown and is reported once.
#pragma once

#include "platform/Types.h"

// The main window's message for a save of the skin file (WM_APP + 1).
inline constexpr UINT SkinFileSavedMessage = 0x8000 + 1;

// Watches the skin file for the screen's current shape; again after each rotation.
void WatchSkinFile(HWND window);
// Loads the saved file in place of the face, or keeps the face and says why.
void OnSkinFileSaved(HWND window);
