#include "platform/hosts/src/wayland/WaylandFrame.h"

#include <algorithm>
#include <cstdlib>

namespace WaylandFrame {

namespace {

constexpr uint32_t ActiveBar = 0x303030, InactiveBar = 0x4a4a4a;
constexpr uint32_t ActiveCross = 0xf0f0f0, InactiveCross = 0xa8a8a8;
constexpr int CrossMargin = 8;  // points between the button's edge and its cross

}  // namespace

Part PartAt(int x, int width) { return x >= width - Height ? Part::Close : Part::Bar; }

void Paint(uint32_t* pixels, size_t stride, int width, int height, int scale, bool active) {
  const uint32_t bar = active ? ActiveBar : InactiveBar;
  const uint32_t cross = active ? ActiveCross : InactiveCross;
  for (int y = 0; y < height; ++y) std::fill_n(pixels + size_t(y) * stride, width, bar);
  // The cross: both diagonals of the button's inner square, a point and a half thick.
  const int button = Height * scale, margin = CrossMargin * scale;
  const int left = width - button + margin, size = button - 2 * margin;
  const int thickness = std::max(1, 3 * scale / 2);
  for (int dy = 0; dy < size && dy < height; ++dy)
    for (int dx = 0; dx < size; ++dx) {
      const bool onCross =
          std::abs(dx - dy) * 2 < thickness || std::abs(dx + dy - (size - 1)) * 2 < thickness;
      if (onCross && left + dx >= 0 && left + dx < width)
        pixels[size_t(margin + dy) * stride + size_t(left + dx)] = cross;
    }
}

}  // namespace WaylandFrame
