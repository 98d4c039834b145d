// The key outlines for skin authors, drawn over a copy of the composed screen (a
// memory device context holding it) when the desktop window's F2 turns them on;
// the device itself never sees them.
#pragma once

#include "platform/Types.h"

// Null: none.
void DeviceSetOverlayPainter(void (*painter)(HDC));
