// The display font from the display rectangle, and texts shortened until they fit
// its width in that font.
#include <gtest/gtest.h>

#include "SkinFixture.h"

namespace {

// Checks how a text is shortened for the display, using real font measurements instead of fixed
// pixel counts. Display sets a rectangle and derives the font from it, Width measures a text in
// that font, and the tests then set the display to exactly such a width. Display must therefore
// run once before the first Width, with any width, since the font depends on the height alone.
class DisplayFit : public SkinDevice {
 protected:
  // A display of exactly the given width, in the bold font of a 20-pixel area.
  void Display(LONG width) {
    skin.keyRects[ColorEntryOf('e')] = RECT{3, 10, 3 + width, 30};
    skin.SetDisplayFont(skin.keyRects[ColorEntryOf('e')]);
  }
  LONG Width(const Text& text) {
    HDC screen = GetDC(nullptr);
    HFONT font = CreateFontIndirectW(&skin.displayFont);
    HFONT previous = SelectObject(screen, font);
    SIZE size{};
    GetTextExtentExPointW(screen, text.c_str(), int(text.size()), 0, nullptr, nullptr, &size);
    // The old font goes back first, because a font must not be deleted while it is selected into a
    // device context.
    SelectObject(screen, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    return size.cx;
  }
};

TEST_F(DisplayFit, TheFontFollowsTheDisplayHeight) {
  Skin skin;
  skin.displayFont.lfItalic = 0;
  skin.SetDisplayFont(RECT{5, 10, 234, 40});
  // The height is 40 - 10 = 30, negated because a negative lfHeight asks for character height
  // rather than cell height.
  EXPECT_EQ(skin.displayFont.lfHeight, -30);
  EXPECT_EQ(skin.displayFont.lfWeight, 700);
  EXPECT_EQ(skin.displayFont.lfWidth, 0);
  EXPECT_EQ(skin.displayFont.lfFaceName[0], 0);
  skin.SetDisplayFont(RECT{0, 0, 0, 0});  // a skin without a display
  EXPECT_EQ(skin.displayFont.lfHeight, 0);
}

TEST_F(DisplayFit, DigitsGoFromTheEndUntilTheTextFits) {
  Display(20);
  const LONG seven = Width(u"1234567");
  ASSERT_GT(seven, Width(u"123456"));
  Display(seven);
  EXPECT_EQ(FitToDisplay(skin, u"123456789012"), u"1234567");
  EXPECT_EQ(FitToDisplay(skin, u"1234567"), u"1234567");
  // An exact fit counts as fitting; one pixel less costs a digit.
  Display(seven - 1);
  EXPECT_EQ(FitToDisplay(skin, u"123456789012"), u"123456");
}

TEST_F(DisplayFit, TheSameTextIsFittedAnewInAnotherFont) {
  Display(20);
  Display(Width(u"1234567"));
  EXPECT_EQ(FitToDisplay(skin, u"123456789012"), u"1234567");
  // Only the font changes, not the text or the rectangle, so a result remembered for those two
  // alone would be wrong here.
  skin.displayFont.lfHeight *= 2;
  EXPECT_LT(FitToDisplay(skin, u"123456789012").size(), 7u);
  skin.displayFont.lfHeight /= 2;
  EXPECT_EQ(FitToDisplay(skin, u"123456789012"), u"1234567");
}

TEST_F(DisplayFit, TheExponentStaysWhole) {
  Display(20);
  const Text steps[] = {u"1.23456789e+100", u"1.2345678e+100", u"1.234567e+100", u"1.23456e+100",
                        u"1.2345e+100",     u"1.234e+100",     u"1.23e+100",     u"1.2e+100",
                        u"1.e+100",         u"1e+100",         u"e+100"};
  // Each width admits exactly one step, so characters must go one at a time from just before the
  // 'e'. The first entry is the input and the last is left to the check below.
  for (size_t i = 1; i + 1 < std::size(steps); ++i) {
    Display(Width(steps[i]));
    EXPECT_EQ(FitToDisplay(skin, steps[0]), steps[i]) << i;
  }
  // Even at one pixel the exponent is kept, though it is too wide.
  Display(1);
  EXPECT_EQ(FitToDisplay(skin, steps[0]), u"e+100");
}

TEST_F(DisplayFit, ShortTextsStayWhole) {
  // Five characters or fewer are never cut, however narrow the display.
  Display(1);
  EXPECT_EQ(FitToDisplay(skin, u"88888"), u"88888");
  EXPECT_EQ(FitToDisplay(skin, u""), u"");
  EXPECT_EQ(FitToDisplay(skin, u"e+1000"), u"e+1000");  // nothing before the 'e' to give up
}

TEST_F(DisplayFit, BeforeAnySkinEveryLongTextIsCutToFive) {
  // Display was not called, so there is no width to fit. Sign and point count among the five
  // characters.
  EXPECT_EQ(FitToDisplay(skin, u"123456"), u"12345");
  EXPECT_EQ(FitToDisplay(skin, u"-0.000123456789"), u"-0.00");
  EXPECT_EQ(FitToDisplay(skin, u"12345"), u"12345");
}

}  // namespace
