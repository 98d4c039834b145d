// What the skin check tells an author about a flawed key map.
#include <gtest/gtest.h>

#include "skin/SkinCheck.h"
#include "SkinFixture.h"

namespace {

class SkinCheck : public SkinDevice {
 protected:
  // The picture as the skin of a load that succeeded: image, key rectangles and the
  // display font, and as the file the check reads.
  void Load(const Picture& picture) {
    SetImage(skin, picture);
    file.faces.Release();
    file.keyMap.Release();
    Decode(file, picture);
    skin.SetDisplayFontFromKeyMap();
  }
  // A skin whose display is 20 pixels high and exactly `width` wide.
  void LoadDisplay(int width) {
    const int p = width + 10;
    Picture picture(3 * p, 40);
    picture.Fill(2 * p + 5, 5, 2 * p + 5 + width, 25, ColorOf('e'));
    Load(picture);
  }
};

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
  Load(p);

  SkinCheckResult r = CheckSkin(skin, file.keyMap);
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

TEST_F(SkinCheck, AMessageWiderThanTheDisplayLessTwoColumnsFails) {
  // Twelve digits fit a display 180 wide and 20 high; "Result too large" does not.
  LoadDisplay(180);

  SkinCheckResult r = CheckSkin(skin, file.keyMap, {u"Result too large", u"Error"});
  EXPECT_EQ(r.displayWidth, 180);
  EXPECT_TRUE(r.DigitsFit());
  ASSERT_EQ(r.messages.size(), 2u);
  EXPECT_GT(r.messages[0].width, r.displayWidth - MessageSpare);
  EXPECT_FALSE(r.MessageFits(r.messages[0]));
  EXPECT_TRUE(r.MessageFits(r.messages[1]));
  EXPECT_FALSE(r.MessagesFit());
  EXPECT_FALSE(r.Passed());
  // The number is shortened before its exponent, as the display shortens it.
  EXPECT_TRUE(r.NumberFits());
  EXPECT_LE(r.number.width, r.displayWidth);
  EXPECT_EQ(r.number.text.substr(r.number.text.size() - 5), u"e-100");
  EXPECT_LT(r.number.text.size(), Text(NumberProbeText).size());

  // The same display two columns wider than the message passes it.
  LoadDisplay(r.messages[0].width + MessageSpare);
  EXPECT_TRUE(CheckSkin(skin, file.keyMap, {u"Result too large"}).MessagesFit());
}

TEST_F(SkinCheck, ATextFitsExactlyWhenTheFaceShowsItWhole) {
  // On displays exactly as wide as a text and one column narrower, the check and
  // the face's fitting draw the line at the same column.
  LoadDisplay(180);
  const int32_t digits = DisplayTextWidth(skin, DisplayProbeText);
  const Text number = u"-1.2345e-100";  // the number probe, shortened
  const int32_t numberWidth = DisplayTextWidth(skin, number);
  for (const int32_t less : {0, 1}) {
    SCOPED_TRACE(less);
    LoadDisplay(digits - less);
    EXPECT_EQ(CheckSkin(skin, file.keyMap).DigitsFit(), less == 0);
    EXPECT_EQ(FitToDisplay(skin, DisplayProbeText) == DisplayProbeText, less == 0);

    LoadDisplay(numberWidth - less);
    const SkinCheckResult r = CheckSkin(skin, file.keyMap);
    EXPECT_EQ(r.number.text, FitToDisplay(skin, NumberProbeText));
    EXPECT_EQ(r.number.text == number, less == 0);
  }
}

TEST_F(SkinCheck, KeysThatOnlyTouchDoNotOverlap) {
  constexpr int P = 40, H = 20;
  Picture p(3 * P, H);
  p.Fill(2 * P + 0, 0, 2 * P + 9, 9, ColorOf('1'));
  p.Fill(2 * P + 10, 0, 2 * P + 19, 9, ColorOf('2'));  // starts on the 1's last column + 1
  p.Fill(2 * P + 0, 10, 2 * P + 9, 19, ColorOf('4'));
  Load(p);
  EXPECT_TRUE(CheckSkin(skin, file.keyMap).overlaps.empty());
}

}  // namespace
