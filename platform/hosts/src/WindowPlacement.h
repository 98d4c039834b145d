// Where the desktop window goes on the display: the zoom that fits the display's
// usable area, the place the window opens at and is kept in, and where the device
// screen is on the desktop for a screen reader.
#pragma once

#include <SDL.h>

#include <optional>

#include "platform/DeviceConfig.h"
#include "platform/hosts/src/accessibility/AtSpiBridge.h"

// The display's usable area as SDL's video tells it; none when it tells none.
std::optional<SDL_Rect> UsableArea();

// The zoom the window opens at: the one asked for, else the one that fits most of the
// display's height; never more than fits (said on stderr when it was asked for).
int OpeningZoom(const DeviceConfig& config, const std::optional<SDL_Rect>& usable);
// The largest zoom at which the whole screen, both bars included, is visible;
// fallback when the display tells no area.
int LargestZoom(int deviceWidth, int deviceHeight, int fallback,
                const std::optional<SDL_Rect>& usable);
// Centred in the display's usable area, never above or left of it.
SDL_Point PlaceOnScreen(int width, int height);
// Moves the window back into the usable area where it reaches out of it.
void KeepOnScreen(SDL_Window* window);
// The reader's extents for a window of width x height points. Wayland tells no client
// where its window is (no place): there they are the window's own.
AtSpiPlacement ReaderPlacement(int width, int height, int deviceWidth, int deviceHeight,
                               const std::optional<SDL_Point>& place);
