// The one press-release protocol of every key, tapped, typed or pasted: the press
// paints the key pressed and captures the stylus, sliding off and back cancels or
// resumes, the release runs the key's command, repaints and saves the engine.
#pragma once

#include "engine/KeyCode.h"
#include "platform/Types.h"

extern KeyCode PressedKey;
extern int32_t PressedInside;

// A non-zero character is the key itself (keyboard, paste); zero is a stylus press
// at (x, y) in the window's client coordinates.
void PressKey(HWND window, int x, int y, KeyCode character);
void TrackPress(HWND window, int x, int y);
void ReleaseKey(HWND window);
// Shows a change of the display that no key's release shows (a paste's end of entry
// drops the trailing zeros of "1.50").
void RepaintDisplay(HWND window);
