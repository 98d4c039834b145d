/*
 * Text is rendered in white, so its alpha channel is pure coverage, and that coverage is blended
 * into the canvas in the wanted colour. The height is settled first by rendering again at smaller
 * sizes; the width is then fitted by squeezing columns while drawing.
 */
#include "CentredText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Ink box of a rendered text: columns and rows whose coverage shows.
struct Ink {
  int minX, minY, maxX, maxY;
};

Ink InkOf(SDL_Surface* argb) {
  // Without ink the maxima stay -1, which DrawCentred tests before it draws.
  Ink ink{argb->w, argb->h, -1, -1};
  for (int y = 0; y < argb->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                        size_t(y) * argb->pitch);
    for (int x = 0; x < argb->w; ++x)
      if ((row[x] >> 24) > 24) {
        ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
        ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
      }
  }
  return ink;
}

SDL_Surface* RenderArgb(Fonts& fonts, int size, const char* text) {
  SDL_Surface* s = TTF_RenderUTF8_Blended(fonts.At(size), text, SDL_Color{255, 255, 255, 255});
  if (!s) return nullptr;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  return argb;
}

}  // namespace

void DrawCentred(Canvas& c, Fonts& fonts, int size, const char* text, const Box& room, double cy,
                 Color color, const char* verticalReference) {
  SDL_Surface* argb = RenderArgb(fonts, size, text);
  // The new rendering is one size down and --size follows it, so size matches argb afterwards and
  // the reference is rendered at the same size. Shrinking stops at 8 even if the ink is still too
  // tall.
  for (; argb && size > 8; --size) {
    Ink ink = InkOf(argb);
    if (ink.maxY - ink.minY + 1 <= room.y1 - room.y0) break;
    SDL_FreeSurface(argb);
    argb = RenderArgb(fonts, size - 1, text);
  }
  if (!argb) return;
  auto alphaAt = [argb](int x, int y) {
    const auto* row = static_cast<const uint8_t*>(argb->pixels) + size_t(y) * argb->pitch;
    return ((reinterpret_cast<const uint32_t*>(row)[x] >> 24) & 0xFF) / 255.0;
  };
  Ink ink = InkOf(argb);
  Ink vertical = ink;
  if (verticalReference) {
    if (SDL_Surface* reference = RenderArgb(fonts, size, verticalReference)) {
      vertical = InkOf(reference);
      SDL_FreeSurface(reference);
    }
  }
  if (ink.maxX >= 0 && vertical.maxY >= 0) {
    const int inkWidth = ink.maxX - ink.minX + 1;
    const double sx = std::min(1.0, (room.x1 - room.x0) / inkWidth);
    // Where the rendered text's top-left corner lands.
    const double ox = std::round((room.x0 + room.x1) / 2 - inkWidth * sx / 2) - ink.minX * sx;
    // The + 1 takes the ink's far edge: rows 4 to 13 have their centre at 9, so with cy 20 the
    // surface starts at row 11.
    int oy = int(std::lround(cy - (vertical.minY + vertical.maxY + 1) / 2.0));
    // The last ink row may be at most floor(room.y1) - 1, as y1 is exclusive.
    oy = std::min(oy, int(std::floor(room.y1)) - ink.maxY - 1);
    for (int y = 0; y < argb->h; ++y)
      for (int tx = int(std::floor(ox)); tx < int(std::ceil(ox + argb->w * sx)); ++tx) {
        // The rendered columns [from, to) this one covers.
        const double from = (tx - ox) / sx, to = (tx + 1 - ox) / sx;
        // Sums coverage over the rendered columns under this pixel, 1/sx of them: ink 40 wide in a
        // room of 30 gives sx 0.75, so a solid pixel sums to 1.33 and the factor sx brings it back
        // to 1.
        double sum = 0;
        for (int x = std::max(0, int(std::floor(from))); x < std::min(argb->w, int(std::ceil(to)));
             ++x)
          sum += alphaAt(x, y) * (std::min(to, x + 1.0) - std::max(from, double(x)));
        c.Blend(tx, oy + y, color, sum * sx);
      }
  }
  SDL_FreeSurface(argb);
}
