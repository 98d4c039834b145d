// The device screen drawn into a window's picture at the window's zoom: every screen
// pixel of the area becomes a whole block, nothing outside the area is written, and
// a tall area is composed in bands without a seam.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/hosts/src/ScaledScreen.h"

namespace {

constexpr uint32_t Untouched = 0xDEADBEEF;

ScreenCopy NumberedScreen(int width, int height) {
  ScreenCopy screen;
  screen.width = width;
  screen.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) screen.pixels.push_back(uint32_t(y * 1000 + x));
  return screen;
}

TEST(ScaledScreen, EachPixelOfTheAreaBecomesAScaledBlockAndNothingElseIsWritten) {
  struct Case {
    int scale;
    uint32_t opaque;
    RECT area;
  };
  const Case cases[] = {
      {1, 0, RECT{2, 3, 9, 7}},              // straight into the picture
      {1, 0xFF000000u, RECT{0, 0, 10, 40}},  // alpha or-ed in: through the bands
      {2, 0, RECT{1, 5, 8, 39}},             // taller than a band, not band-aligned
      {3, 0xFF000000u, RECT{4, 16, 5, 33}},  // one column, starting on a band edge
  };
  const ScreenCopy screen = NumberedScreen(10, 40);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", area " << c.area.left << ','
                                    << c.area.top << ',' << c.area.right << ',' << c.area.bottom);
    const int width = screen.width * c.scale + 3, height = screen.height * c.scale;
    const size_t pitch = size_t(width) * 4;  // rows wider than the picture needs
    std::vector<uint32_t> picture(size_t(width) * size_t(height), Untouched);
    DrawScaled(screen, c.area, c.scale, reinterpret_cast<uint8_t*>(picture.data()), pitch,
               c.opaque);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int sx = x / c.scale, sy = y / c.scale;
        const bool inside = x < screen.width * c.scale && sx >= c.area.left && sx < c.area.right &&
                            sy >= c.area.top && sy < c.area.bottom;
        const uint32_t expected = inside ? uint32_t(sy * 1000 + sx) | c.opaque : Untouched;
        if (picture[size_t(y) * size_t(width) + size_t(x)] != expected && wrong++ < 3)
          ADD_FAILURE() << "picture pixel " << x << ',' << y;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(ScaledScreen, ACopyComposesOnlyThePartOfTheAreaOnTheScreen) {
  const ScreenCopy screen = NumberedScreen(4, 3);
  std::vector<uint32_t> out(6 * 5, Untouched);
  screen.Compose(RECT{-1, -1, 5, 4}, out.data(), 6);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      const int sx = x - 1, sy = y - 1;
      const bool on = sx >= 0 && sx < 4 && sy >= 0 && sy < 3;
      EXPECT_EQ(out[size_t(y) * 6 + size_t(x)], on ? uint32_t(sy * 1000 + sx) : Untouched)
          << x << ',' << y;
    }
}

}  // namespace
