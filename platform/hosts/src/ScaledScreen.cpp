/*
 * Enlarges screen pixels into a 32-bit picture. DrawScaled pulls rows from its source through
 * Compose, either straight into the picture or by way of a small band that it then widens and
 * repeats. ScreenCopy is one such source, answering Compose from its own array.
 */
#include "platform/hosts/src/ScaledScreen.h"

#include <algorithm>
#include <cstring>

namespace {

// Rows composed at a time for a scaled picture: few calls into the window tree, and
// a band of at most 40 kB beside the picture.
constexpr int BandRows = 16;

}  // namespace

void DrawScaled(const ScreenPixels& screen, const RECT& area, int scale, uint8_t* base,
                size_t pitch, uint32_t opaque) {
  const int width = area.right - area.left;
  if (width <= 0 || area.bottom <= area.top || scale <= 0) return;
  auto at = [&](int x, int y) {
    return reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(scale) * pitch) +
           size_t(x) * size_t(scale);
  };
  // Only an unscaled picture with nothing to or in can skip the band; Compose counts its stride in
  // pixels, hence pitch / 4.
  if (scale == 1 && opaque == 0) {  // straight into the picture
    screen.Compose(area, at(area.left, area.top), pitch / 4);
    return;
  }
  std::vector<uint32_t> band(size_t(width) * BandRows);
  // Rows 0 to 40 go as bands 0-16, 16-32 and 32-40; the last is cut so Compose is never asked past
  // the area.
  for (int top = area.top; top < area.bottom; top += BandRows) {
    const int bottom = std::min<int>(area.bottom, top + BandRows);
    screen.Compose(RECT{area.left, top, area.right, bottom}, band.data(), size_t(width));
    for (int y = top; y < bottom; ++y) {
      const uint32_t* from = band.data() + size_t(y - top) * size_t(width);
      uint32_t* row = at(area.left, y);
      for (int x = 0; x < width; ++x)
        std::fill_n(row + size_t(x) * size_t(scale), scale, from[x] | opaque);
      for (int k = 1; k < scale; ++k)
        std::memcpy(reinterpret_cast<uint8_t*>(row) + size_t(k) * pitch, row,
                    size_t(width) * size_t(scale) * 4);
    }
  }
}

// Clips to the screen but keeps the caller's layout: with area.left at -2, screen column 0 lands
// in out[2], and the two pixels before it stay untouched.
void ScreenCopy::Compose(const RECT& area, uint32_t* out, size_t stride) const {
  const int left = std::max<int>(area.left, 0), right = std::min<int>(area.right, width);
  const int top = std::max<int>(area.top, 0), bottom = std::min<int>(area.bottom, height);
  if (right <= left) return;
  for (int y = top; y < bottom; ++y)
    std::memcpy(out + size_t(y - area.top) * stride + size_t(left - area.left),
                pixels.data() + size_t(y) * size_t(width) + size_t(left), size_t(right - left) * 4);
}
