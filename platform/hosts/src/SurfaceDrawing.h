// The device screen into a window's own framebuffer (an SDL window surface), zoomed
// by the whole number that fits the surface.
#pragma once

#include <SDL.h>

#include "platform/core/src/Host.h"

// Draws the area of the frame (frame pixels, the frame width x height) into the
// surface and returns the surface pixels it covers, or an empty rectangle when
// nothing was drawn.
SDL_Rect DrawIntoSurface(SDL_Surface* surface, const ScreenPixels& pixels, int width, int height,
                         const RECT& area);
