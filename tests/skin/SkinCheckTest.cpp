// What the skin check tells an author about a flawed key map.
#include <gtest/gtest.h>

#include "skin/SkinCheck.h"
#include "SkinFixture.h"

namespace {

using SkinCheck = SkinDevice;

TEST_F(SkinCheck, FlawsAreFoundAndNamed) {
  constexpr int P = 80, H = 60;
  Picture p(3 * P, H);
  p.Fill(0, 0, P - 1, H - 1, 0x333333);
  auto map = [&](int x0, int y0, int x1, int y1, uint32_t rgb) {
    p.Fill(2 * P + x0, y0, 2 * P + x1, y1, rgb);
  };
  map(2, 2, 30, 12, ColorOf('e'));  // far too narrow for twelve digits
  map(2, 20, 20, 30, ColorOf('7'));
  map(15, 25, 35, 40, ColorOf('8'));      // overlaps the 7
  map(40, 20, 41, 21, ColorOf('9') + 8);  // a near miss: blue off by 8
  map(50, 20, 50, 20, 0xFFFFFF);          // white and black name no key, silently
  p.Fill(2 * P - 1, H - 1, 2 * P - 1, H - 1, 0x00FF00);
  SetImage(skin, p);
  skin.BuildKeyRects();

  SkinCheckResult r = CheckSkin(skin);
  EXPECT_EQ(r.panelWidth, P);
  EXPECT_EQ(r.height, H);
  EXPECT_TRUE(r.present[ColorEntryOf('7')]);
  EXPECT_FALSE(r.present[ColorEntryOf('9')]);
  EXPECT_FALSE(r.AllPresent());
  ASSERT_EQ(r.strayColors.size(), 1u);
  EXPECT_EQ(r.strayColors[0].first, ColorOf('9') + 8);
  EXPECT_EQ(r.strayColors[0].second, 4);
  ASSERT_EQ(r.overlaps.size(), 1u);
  EXPECT_EQ(r.overlaps[0], std::make_pair(ColorEntryOf('7'), ColorEntryOf('8')));
  EXPECT_EQ(r.textColor, RGB(0, 255, 0));
  EXPECT_EQ(r.displayWidth, 28);
  EXPECT_FALSE(r.DigitsFit());
  EXPECT_FALSE(r.Passed());
}

TEST_F(SkinCheck, KeysThatOnlyTouchDoNotOverlap) {
  constexpr int P = 40, H = 20;
  Picture p(3 * P, H);
  p.Fill(2 * P + 0, 0, 2 * P + 9, 9, ColorOf('1'));
  p.Fill(2 * P + 10, 0, 2 * P + 19, 9, ColorOf('2'));  // starts on the 1's last column + 1
  p.Fill(2 * P + 0, 10, 2 * P + 9, 19, ColorOf('4'));
  SetImage(skin, p);
  skin.BuildKeyRects();
  EXPECT_TRUE(CheckSkin(skin).overlaps.empty());
}

}  // namespace
