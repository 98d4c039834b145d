// The key outlines skin authors turn on with F2: the program's painter draws them
// over a copy of the frame; the device itself never sees them.
#pragma once

#include "platform/hosts/src/ScaledScreen.h"

// Whether the program handed over a painter (DeviceSetOverlayPainter).
bool HasKeyOverlay();
// The frame with the outlines drawn over it, in *out; false (and nothing drawn)
// when there is no painter or no memory for the copy.
bool KeyOverlayPainted(const ScreenPixels& frame, int width, int height, ScreenCopy* out);
