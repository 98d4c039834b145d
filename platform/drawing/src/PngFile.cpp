// PNG files of the runtime's pictures (screenshots, skin overlays) through
// SDL_image's writer.
#include <SDL.h>

#include "platform/drawing/src/ImageCodecs.h"
#include "platform/Image.h"

bool SavePngFile(const std::string& path, const uint32_t* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0 || path.empty()) return false;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(pixels), width, height, 32, width * 4, SDL_PIXELFORMAT_RGB888);
  if (!surface) return false;
  bool ok = WritePngFile(surface, path.c_str());
  SDL_FreeSurface(surface);
  return ok;
}
