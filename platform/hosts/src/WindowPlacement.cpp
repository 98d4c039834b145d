/*
 * Chooses the window's zoom and position from the usable area of display 0, and describes the
 * result to a screen reader. UsableArea reports failure as an empty optional, and the other
 * functions each have a fallback for that: the zoom asked for, a centred window, or no move.
 */
#include "platform/hosts/src/WindowPlacement.h"

#include <algorithm>

#include "platform/core/src/StderrLine.h"

namespace {

constexpr double DisplayShare = 0.8;  // the default zoom fits this much of the display height

// The zoom that fits most of the display's height; 1 when the display tells no area.
int DefaultZoom(int deviceHeight, const std::optional<SDL_Rect>& usable) {
  if (!usable) return 1;
  // With 1080 usable rows and a device 250 high, 864 / 250 gives a zoom of 3.
  int zoom = int(usable->h * DisplayShare) / std::max(1, deviceHeight);
  return std::max(1, zoom);
}

}  // namespace

std::optional<SDL_Rect> UsableArea() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
    return std::nullopt;
  return usable;
}

int OpeningZoom(const DeviceConfig& config, const std::optional<SDL_Rect>& usable) {
  int zoom = config.zoom > 0 ? config.zoom : DefaultZoom(config.height, usable);
  // The zoom is also the fallback, so without a usable area it equals fits and is kept.
  if (int fits = LargestZoom(config.width, config.height, zoom, usable); zoom > fits) {
    if (config.zoom > 0)
      SayOnStderr(config.names.program, "zoom %d does not fit the display; using zoom %d\n", zoom,
                  fits);
    zoom = fits;
  }
  return zoom;
}

int LargestZoom(int deviceWidth, int deviceHeight, int fallback,
                const std::optional<SDL_Rect>& usable) {
  if (!usable) return std::max(1, fallback);
  // The tighter side decides: 1920 x 1080 for a 300 x 500 device gives min(6, 2), so 2.
  int fits = std::min(usable->w / std::max(1, deviceWidth), usable->h / std::max(1, deviceHeight));
  return std::max(1, fits);
}

SDL_Point PlaceOnScreen(int width, int height) {
  const std::optional<SDL_Rect> usable = UsableArea();
  if (!usable) return {int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED)};
  // A window larger than the area starts at the area's top left corner.
  return {usable->x + std::max(0, (usable->w - width) / 2),
          usable->y + std::max(0, (usable->h - height) / 2)};
}

void KeepOnScreen(SDL_Window* window) {
  const std::optional<SDL_Rect> usable = UsableArea();
  if (!usable) return;
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &width, &height);
  // The outer max wins when the window is too wide, keeping its left edge visible. With an area
  // from 0 to 1920, a window 400 wide at 1700 moves to 1520.
  int keptX = std::max(usable->x, std::min(x, usable->x + usable->w - width));
  int keptY = std::max(usable->y, std::min(y, usable->y + usable->h - height));
  if (keptX != x || keptY != y) SDL_SetWindowPosition(window, keptX, keptY);
}

AtSpiPlacement ReaderPlacement(int width, int height, int deviceWidth, int deviceHeight,
                               const std::optional<SDL_Point>& at) {
  AtSpiPlacement place;
  place.width = deviceWidth;
  place.height = deviceHeight;
  // Without a window size the scale and position keep their defaults.
  if (width <= 0 || height <= 0) return place;
  place.scaleX = double(width) / std::max(1, deviceWidth);
  place.scaleY = double(height) / std::max(1, deviceHeight);
  if (at) {
    place.x = at->x;
    place.y = at->y;
  }
  return place;
}
