// The key map: colours to key codes, and each key's rectangle as the bounding box
// of its colour with right and bottom the last column and row.
#include <gtest/gtest.h>

#include <algorithm>

#include "SkinFixture.h"

namespace {

constexpr int P = 100, H = 300;  // one panel; the image holds three side by side

class KeyMap : public SkinDevice {
 protected:
  // Key map pixels are placed at panel coordinates in the third panel.
  Picture picture{3 * P, H};
  void Map(int x0, int y0, int x1, int y1, uint32_t rgb) {
    picture.Fill(2 * P + x0, y0, 2 * P + x1, y1, rgb);
  }
  Skin skin;
  void TearDown() override {
    skin.ReleaseImage();  // while the device that made it still runs
    SkinDevice::TearDown();
  }
  void Build() {
    SetImage(skin, picture);
    skin.BuildKeyRects();
  }
  RECT Rect(char code) {
    RECT r{-5, -5, -5, -5};
    EXPECT_TRUE(skin.KeyRect(code, &r)) << code;
    return r;
  }
};

void ExpectRect(const RECT& r, LONG left, LONG top, LONG right, LONG bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}

TEST_F(KeyMap, PixelColoursNameKeysWithinSevenPerChannel) {
  struct Case {
    uint32_t rgb;
    char code;
  } cases[] = {
      {0x37F187, '0'},  // 55, 241, 135: each channel within 7 of 48, 248, 128
      {0x38F880, 0},    // 56, 248, 128: red differs by 8
      {0x29F179, '0'},  // 41, 241, 121: 7 below in every channel
      {0x28F880, 0},    // 40: 8 below
      {0x000000, 0},   {0xFFFFFF, 0},
      {0xD0D028, ','},  // the comma and the point lie 24 apart in blue
      {0xD0D01C, 0},    // 12 from both: neither
  };
  for (size_t i = 0; i < std::size(cases); ++i) Map(int(i), 0, int(i), 0, cases[i].rgb);
  for (int i = 0; i < KeyCount; ++i) Map(i, 1, i, 1, ColorOf(char(ColorKeyTable[i].code)));
  Build();
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(skin.KeyAt(int(i), 0), cases[i].code) << "case " << i;
    int index = cases[i].code ? ColorEntryOf(cases[i].code) : -1;
    EXPECT_EQ(skin.MatchKeyColor(int(i), 0), index) << "case " << i;
  }
  for (int i = 0; i < KeyCount; ++i) {
    EXPECT_EQ(skin.KeyAt(i, 1), char(ColorKeyTable[i].code));
    EXPECT_EQ(skin.MatchKeyColor(i, 1), i);
  }
}

TEST_F(KeyMap, RectanglesAreBoundingBoxesWithTheLastPixel) {
  Map(10, 200, 49, 239, ColorOf('7'));
  Map(5, 6, 5, 6, ColorOf('5'));
  // Two separate areas of one colour give one rectangle spanning both.
  Map(60, 10, 61, 11, ColorOf('+'));
  Map(90, 40, 95, 44, ColorOf('+'));
  // Faces and pressed faces never count: only the key map panel does.
  picture.Fill(0, 0, 2 * P - 1, 5, ColorOf('9'));
  Build();
  ExpectRect(Rect('7'), 10, 200, 49, 239);
  ExpectRect(Rect('5'), 5, 6, 5, 6);
  ExpectRect(Rect('+'), 60, 10, 95, 44);
  ExpectRect(Rect('9'), 0, 0, 0, 0);  // in the table, absent from this key map
  EXPECT_EQ(skin.KeyAt(30, 220), '7');
  EXPECT_EQ(skin.KeyAt(9, 220), 0);

  RECT r{1, 2, 3, 4};
  EXPECT_FALSE(skin.KeyRect('x', &r));
  ExpectRect(r, 0, 0, 0, 0);
  EXPECT_FALSE(skin.KeyRect(0, &r));
  EXPECT_FALSE(skin.KeyRect(char(0xB0), &r));  // 0x30 + 0x80 is no '0'
}

// Runs of colour, near misses and single pixels in a mixed order: every point must
// name the key of its pixel's colour, and every rectangle be exactly the bounding
// box that a visit of every pixel finds.
TEST_F(KeyMap, RectanglesMatchAVisitOfEveryPixel) {
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < P;) {
      int run = 1 + int(next() % 9);
      const ColorKeyEntry& e = ColorKeyTable[next() % KeyCount];
      uint32_t rgb = uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
      if (next() % 4 == 0) rgb += uint32_t(next() % 9);  // off by up to 8 in blue
      if (next() % 5 == 0) rgb = 0;
      Map(x, y, std::min(P - 1, x + run - 1), y, rgb);
      x += run;
    }
  }
  Build();
  RECT expected[KeyCount];
  for (RECT& r : expected) r = RECT{P, H, -1, -1};
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < P; ++x) {
      const uint32_t rgb = picture.pixels[size_t(y) * picture.width + 2 * P + x];
      const int i = MatchColorEntry(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
      ASSERT_EQ(skin.MatchKeyColor(x, y), i) << x << "," << y;
      if (i < 0) continue;
      expected[i] =
          RECT{std::min(expected[i].left, LONG(x)), std::min(expected[i].top, LONG(y)),
               std::max(expected[i].right, LONG(x)), std::max(expected[i].bottom, LONG(y))};
    }
  for (int i = 0; i < KeyCount; ++i) {
    if (expected[i].right < 0) expected[i] = RECT{0, 0, 0, 0};
    ExpectRect(skin.keyRects[i], expected[i].left, expected[i].top, expected[i].right,
               expected[i].bottom);
  }
}

TEST_F(KeyMap, PointsOffThePanelNameNoKey) {
  Map(0, 0, P - 1, H - 1, ColorOf('8'));
  Build();
  const int points[][2] = {{P, 0}, {0, H}, {-1, 0}, {0, -1}, {-100000, 5}, {5, 1 << 30}};
  for (auto [x, y] : points) {
    EXPECT_EQ(skin.KeyAt(x, y), 0) << x << "," << y;
    EXPECT_EQ(skin.MatchKeyColor(x, y), -1) << x << "," << y;
  }
  EXPECT_EQ(skin.KeyAt(P - 1, H - 1), '8');
  ExpectRect(Rect('8'), 0, 0, P - 1, H - 1);
}

TEST_F(KeyMap, ColumnsBeyondTheThirdPanelBelongToNone) {
  Picture wide(3 * P + 1, 20);
  wide.Fill(3 * P, 0, 3 * P, 19, ColorOf('1'));  // column 300: no panel's
  wide.Fill(2 * P + 3, 4, 2 * P + 3, 4, ColorOf('2'));
  SetImage(skin, wide);
  EXPECT_EQ(skin.PanelWidth(), P);
  skin.BuildKeyRects();
  RECT r{};
  EXPECT_TRUE(skin.KeyRect('1', &r));
  ExpectRect(r, 0, 0, 0, 0);
  ExpectRect(Rect('2'), 3, 4, 3, 4);
}

TEST_F(KeyMap, NoImageNoKeysAndHitsReadTheCurrentKeyMap) {
  Skin empty;
  EXPECT_EQ(empty.KeyAt(0, 0), 0);
  EXPECT_EQ(empty.MatchKeyColor(0, 0), -1);
  empty.BuildKeyRects();
  RECT r{9, 9, 9, 9};
  EXPECT_TRUE(empty.KeyRect('e', &r));
  ExpectRect(r, 0, 0, 0, 0);

  Build();
  EXPECT_EQ(skin.KeyAt(7, 7), 0);
  // A hit reads the key map at its point, not the rectangles built from it.
  Map(7, 7, 7, 7, ColorOf('0'));
  Map(20, 20, 20, 20, ColorOf('0'));
  Build();
  ExpectRect(Rect('0'), 7, 7, 20, 20);
  EXPECT_EQ(skin.KeyAt(7, 7), '0');
  EXPECT_EQ(skin.KeyAt(12, 12), 0);
}

}  // namespace
