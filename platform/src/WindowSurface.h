// What the drawing code needs of a window: the surface it paints into, where its
// client area starts in that surface, and the part of the surface that is visible
// for painting (for BeginPaint: the invalid region).
#pragma once

#include "platform/src/GdiObjects.h"
#include "platform/Types.h"

// False for a window that is not alive. The client origin is the client area's
// top-left corner in surface pixels; clip is the client area in surface pixels.
bool WindowSurfaceTarget(HWND window, BitmapObject** surface, POINT* clientOrigin, RECT* clip);
// A context drew into the window's surface, at most inside the area (surface
// pixels): the next present composes that part of the screen again.
void NoteSurfaceDrawn(HWND window, const RECT& area);
