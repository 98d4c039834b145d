// The generator's pixels: a panel of plain RGB colours and the smoothed shapes the
// faces are built of. Coverage is rounded to eighths so that the faces need few
// colours and fit one GIF palette.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Color {
  uint8_t r, g, b;
  bool operator==(const Color&) const = default;
};

inline constexpr Color White{255, 255, 255};
inline constexpr Color Black{0, 0, 0};

uint32_t Pack(Color c);
Color Mix(Color a, Color b, double t);

// One panel of pixels.
struct Canvas {
  int width = 0, height = 0;
  std::vector<Color> pixels;
  Canvas(int w, int h, Color fill) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  Color& At(int x, int y) { return pixels[size_t(y) * width + x]; }
  const Color& At(int x, int y) const { return pixels[size_t(y) * width + x]; }
  void Blend(int x, int y, Color c, double alpha);
  void Fill(int x0, int y0, int x1, int y1, Color c);
};

struct Box {
  double x0, y0, x1, y1;
};

// A rounded rectangle, its edge smoothed by 4 × 4 samples per pixel.
void FillRounded(Canvas& c, const Box& b, double r, Color color);

// A band `width` wide inside the edge of a rounded rectangle, smoothed as
// FillRounded smooths.
void FillFrame(Canvas& c, const Box& b, double r, double width, Color color);
