// What the drawing code needs of a window: the surface it paints into, where its
// client area starts in that surface, and the part of the surface that is visible
// for painting (for BeginPaint: the invalid region). Windows live in the room above
// drawing; the window code hands these in when it makes its first window, and until
// then no handle is a window.
#pragma once

#include "platform/drawing/src/GdiObjects.h"
#include "platform/Types.h"

struct WindowSurfaces {
  // False for a window that is not alive. The client origin is the client area's
  // top-left corner in surface pixels; clip is the client area in surface pixels.
  bool (*target)(HWND window, BitmapObject** surface, POINT* clientOrigin, RECT* clip);
  // A context drew into the window's surface, at most inside the area (surface
  // pixels): the next present composes that part of the screen again.
  void (*drawn)(HWND window, const RECT& area);
};

void ConnectWindowSurfaces(const WindowSurfaces& surfaces);
