/*
 * Shapes are drawn by counting how many of 16 sample points in each pixel fall inside and passing
 * that fraction to Blend, which mixes the colour into what is already there. Later shapes
 * therefore cover earlier ones. Blend and Fill skip pixels outside the canvas, so a shape may
 * overhang it.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

uint32_t Pack(Color c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

Color Mix(Color a, Color b, double t) {
  // The bytes widen to int, so y - x may be negative; t must stay within 0 to 1 for the result to
  // fit a byte.
  auto m = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

void Canvas::Blend(int x, int y, Color c, double alpha) {
  if (x < 0 || y < 0 || x >= width || y >= height || alpha <= 0) return;
  // Eight steps of coverage keep the palette small and the edges smooth.
  alpha = std::round(std::min(alpha, 1.0) * 8) / 8;
  // One sample of 16 is half a step and rounds up to 1/8.
  Color& p = At(x, y);
  p = Mix(p, c, alpha);
}

void Canvas::Fill(int x0, int y0, int x1, int y1, Color c) {
  for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(width, x1); ++x) At(x, y) = c;
}

namespace {

bool InsideRounded(const Box& b, double r, double x, double y) {
  if (x < b.x0 || x >= b.x1 || y < b.y0 || y >= b.y1) return false;
  // The nearest point of the box shrunk by r: only near a corner do both dx and dy differ from
  // zero. 2r must not exceed either side, or clamp's bounds cross.
  double cx = std::clamp(x, b.x0 + r, b.x1 - r);
  double cy = std::clamp(y, b.y0 + r, b.y1 - r);
  double dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= r * r;
}

}  // namespace

void FillRounded(Canvas& c, const Box& b, double r, Color color) {
  for (int y = int(std::floor(b.y0)); y < int(std::ceil(b.y1)); ++y) {
    for (int x = int(std::floor(b.x0)); x < int(std::ceil(b.x1)); ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
          hits += InsideRounded(b, r, x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
      c.Blend(x, y, color, hits / 16.0);
    }
  }
}

void FillFrame(Canvas& c, const Box& b, double r, double width, Color color) {
  const Box inner{b.x0 + width, b.y0 + width, b.x1 - width, b.y1 - width};
  for (int y = int(std::floor(b.y0)); y < int(std::ceil(b.y1)); ++y) {
    for (int x = int(std::floor(b.x0)); x < int(std::ceil(b.x1)); ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          double px = x + (sx + 0.5) / 4, py = y + (sy + 0.5) / 4;
          hits += InsideRounded(b, r, px, py) && !InsideRounded(inner, r - width, px, py);
        }
      c.Blend(x, y, color, hits / 16.0);
    }
  }
}
