// Where the desktop window goes on the display: the zoom that fits the display's
// usable area, the place the window opens at and is kept in, and where the device
// screen is on the desktop for a screen reader.
#pragma once

#include <SDL.h>

#include "platform/DeviceConfig.h"
#include "platform/hosts/src/AtSpiBridge.h"

// The zoom the window opens at: the one asked for, else the one that fits most of the
// display's height; never more than fits (said on stderr when it was asked for).
int OpeningZoom(const DeviceConfig& config);
// The largest zoom at which the whole screen, both bars included, is visible;
// fallback when the display tells no area.
int LargestZoom(int deviceWidth, int deviceHeight, int fallback);
// Centred in the display's usable area, never above or left of it.
SDL_Point PlaceOnScreen(int width, int height);
// Moves the window back into the usable area where it reaches out of it.
void KeepOnScreen(SDL_Window* window);
// The reader's extents. Wayland tells no client where its window is (placed false):
// there they are the window's own.
AtSpiPlacement ReaderPlacement(SDL_Window* window, int deviceWidth, int deviceHeight, bool placed);
