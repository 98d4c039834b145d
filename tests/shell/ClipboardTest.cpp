// Copy and Paste of the Edit menu, chosen from the menu as a user would.
#include "AppFixture.h"

using ClipboardTest = AppFixture;

// Drives Copy and Paste through script lines on a headless calculator and compares the printed
// text. Each test calls Start first, and the calculator keeps its state between the Run calls of
// one test.
struct PasteCase {
  const char* pasted;
  const char* typed;  // what the same keys typed give
};

class PasteTest : public AppFixture, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(PasteTest, PasteTypesLikeTheKeyboardUpToTheFirstNonKey) {
  Start();
  std::string typed = Run(std::string("type ") + GetParam().typed + "\ndisplay\n");
  // Clears the typed result, so that the paste begins from an empty entry.
  Run("type c\n");
  EXPECT_EQ(Run(std::string("paste ") + GetParam().pasted + "\ndisplay\n"), typed);
}

// Pasted x counts as the multiply key, while a blank or the letter b ends the paste: "7b8" leaves
// 7.
INSTANTIATE_TEST_SUITE_P(Texts, PasteTest,
                         ::testing::Values(PasteCase{"12.5*2=", "12.5*2="}, PasteCase{"3 4", "3"},
                                           PasteCase{"1e5", "1e5"}, PasteCase{"7b8", "7"},
                                           PasteCase{"2x3=", "2*3="}));

TEST_F(ClipboardTest, PasteEndsTheEntryEvenWhenNothingWasTyped) {
  Start();
  // The a stops the paste before its 1, yet 3 starts a new number instead of making 123.
  EXPECT_EQ(Run("type 12\npaste a1\ntype 3\ndisplay\n"), "3.\n");
  EXPECT_EQ(Run("type 45\npaste 6\ntype 7\ndisplay\n"), "7.\n");
}

// The end of the pasted entry drops a number's trailing zeros: the face shows
// the number as Copy gives it.
TEST_F(ClipboardTest, TheFaceShowsTheEndedEntryAfterAPaste) {
  Start();
  EXPECT_EQ(Run("paste 1.50\ndisplay\n"), "1.5\n");
  EXPECT_EQ(StalePixels(), 0);
}

TEST_F(ClipboardTest, PastedClearKeyRecoversFromAnError) {
  Start();
  // 0i raises the error, 5 is refused with the one beep, c clears and 42 is typed.
  EXPECT_EQ(Run("paste 0i5c42\ndisplay\nbeeps\n"), "42.\n1\n");
}

TEST_F(ClipboardTest, CopyGivesThePreparedTextAndErrorWords) {
  Start();
  EXPECT_EQ(Run("type 0i\ncopy\nshow\n"), "Error.\nError\n");
  EXPECT_EQ(Run("separator ,\ncopy\n"), "Error,\n");
}

TEST_F(ClipboardTest, CopyKeepsAllCharactersOfAShortenedNumber) {
  Start();
  // The product has 17 digits, and copy must match display even if show prints fewer.
  std::string shown = Run("type 123456789*123456789=\nshow\n");
  std::string copied = Run("copy\n");
  EXPECT_EQ(copied, Run("display\n"));
  EXPECT_LE(shown.size(), copied.size());
}

TEST_F(ClipboardTest, PasteIsGreyedWithoutText) {
  Start();
  EXPECT_EQ(Run("menu\n"), "Copy enabled\nPaste greyed\n");
  EXPECT_EQ(Run("clipboard 5\nmenu\n"), "Copy enabled\nPaste enabled\n");
  EXPECT_EQ(Run("menubar\n"), "Edit\n");
}
