/*
 * Types keys into the calculator engine and checks the text shown, the stored values, the state
 * flags and the beeps. A parameterised suite covers the limits of an entry, and fixture tests
 * cover restored state, backspace, exponents on results, ending an entry and memory. The engine,
 * the beep count and the display settings come from the fixture, but the memory test builds its
 * own engine for each case. Doubles are compared exactly, so a value one rounding step off fails.
 */
#include "EngineFixture.h"

namespace enginetest {
namespace {

struct LimitCase {
  const char* keys;
  std::size_t width;
  const char* kept;  // displayText afterwards
  int beeps;
};

// GoogleTest finds this through the argument's type, so it must stay in LimitCase's namespace to
// name a failing case by its keys.
void PrintTo(const LimitCase& c, std::ostream* os) {
  *os << '"' << c.keys << "\" width " << c.width;
}

class EntryLimitTest : public EngineTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(EntryLimitTest, RefusedKeysBeepAndChangeNothing) {
  // The width has to be set before the keys, because it decides which are refused: 1234567 at
  // width 4 keeps 1234 and beeps for 5, 6 and 7.
  displayWidth = GetParam().width;
  Press(GetParam().keys);
  EXPECT_EQ(Raw(), GetParam().kept);
  EXPECT_EQ(beeps, GetParam().beeps);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, EntryLimitTest,
    ::testing::Values(
        // Nine characters other than the point.
        LimitCase{"123456789", 20, "123456789", 0}, LimitCase{"1234567890", 20, "123456789", 1},
        LimitCase{"1.234567890", 20, "1.23456789", 1}, LimitCase{"12345678s9", 20, "-12345678", 1},
        LimitCase{"1e3001", 20, "1.e300", 1}, LimitCase{"1234567.89..", 20, "1234567.89", 0},
        // The display: "12345" and its separator and the probe 8 fill six characters.
        LimitCase{"123456", 6, "12345", 1}, LimitCase{"1.234567", 7, "1.23456", 1},
        LimitCase{"1234567", 4, "1234", 3},
        // The exponent stays within a double, and off a zero mantissa.
        LimitCase{"1e308", 20, "1.e30", 1}, LimitCase{"1e307", 20, "1.e307", 0},
        LimitCase{"1e-324", 20, "1.e-32", 1}, LimitCase{"1e-323", 20, "1.e-323", 0},
        LimitCase{"9e-325", 20, "9.e-32", 1}, LimitCase{"0.e5", 20, "0.e", 1},
        LimitCase{"1.79e308", 20, "1.79e30", 1},
        // Backspace outside an entry.
        LimitCase{"b", 20, "0", 1}, LimitCase{"2+3=b", 20, "5.", 1}, LimitCase{"5+b", 20, "5", 1}));

TEST_F(EngineTest, RefusedDigitLeavesTheWholeStateAsItWas) {
  Press("1e30");
  const CalcEngine before = engine;
  engine.HandleKey('8');
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(engine.displayText, before.displayText);
  EXPECT_EQ(engine.entryValue, before.entryValue);
  EXPECT_EQ(engine.shownValue, before.shownValue);
  EXPECT_EQ(engine.fractionStarted, before.fractionStarted);
  EXPECT_EQ(engine.operandTyped, before.operandTyped);
}

// Cuts longer text to one character, so a new entry can't be shown whole and its digit is refused.
Text FitsNothing(const Text& text) { return text.substr(0, 1); }

TEST_F(EngineTest, AFirstDigitRefusedByTheDisplayLeavesTheResultShown) {
  Press("2+3=");
  display = FitsNothing;
  engine.HandleKey('7');
  EXPECT_EQ(Raw(), "5.");
  EXPECT_FALSE(engine.entering);
  EXPECT_EQ(beeps, 1);
}

TEST_F(EngineTest, StateRestoredWithFlagsThatDisagreeWithItsTextGetsNoSecondPoint) {
  // As RestoreState leaves it for an entry of 0.5 whose point flag was lost.
  engine.entering = 1;
  engine.displayText = u"0.5";
  engine.entryValue = engine.shownValue = 0.5;
  engine.entryReformatted = 1;
  Press(".7");
  EXPECT_EQ(Raw(), "0.57");
  // The text holds a point before its exponent while both flags are cleared, so only the text can
  // tell that a second point must not be added.
  engine.displayText = u"1.00000000e+020";
  engine.entryValue = engine.shownValue = 1e20;
  engine.pointEntered = engine.fractionStarted = 0;
  Press(".");
  EXPECT_EQ(Raw(), "1.00000000e+020");
}

TEST_F(EngineTest, EntryValueFollowsEveryEdit) {
  // Backspace on 12. takes the point and the 2 together, leaving 1, and 5e- counts as 5 while its
  // exponent has no digits.
  const struct {
    const char* keys;
    double value;
  } cases[] = {{"5e3", 5000.0},  {"5.2e-4", 5.2e-4}, {".5", 0.5}, {"12.b", 1.0},
               {"12s3", -123.0}, {"1e-323", 1e-323}, {"5e-", 5.0}};
  for (const auto& c : cases) {
    engine.ClearKey();
    Press(c.keys);
    EXPECT_EQ(engine.entryValue, c.value) << c.keys;
    EXPECT_EQ(engine.shownValue, c.value) << c.keys;
    EXPECT_TRUE(engine.entering) << c.keys;
  }
}

TEST_F(EngineTest, BackspaceToNothingDropsThePendingOperation) {
  Press("2+5b");
  EXPECT_EQ(engine.pendingOperation, OpNone);
  EXPECT_EQ(engine.accumulator, 0.0);
  EXPECT_EQ(Shown(), "0.");
  // With the addition and its 2 dropped, 3= gives 3; had they stayed, it would give 5.
  Press("3=");
  EXPECT_EQ(Shown(), "3.");
}

TEST_F(EngineTest, ExponentOnAResultKeepsItsExactValue) {
  // The quotient is 123456789.5, shown in nine digits as 123456790, so reading the value back from
  // the text would lose the exact result.
  Press("246913579/2=");
  ASSERT_EQ(Raw(), "123456790.");
  Press("e-");
  EXPECT_EQ(engine.shownValue, 123456789.5);
  EXPECT_EQ(engine.accumulator, 123456789.5);
  EXPECT_FALSE(engine.entering);
  EXPECT_TRUE(engine.pointEntered);
  EXPECT_TRUE(engine.fractionStarted);
}

TEST_F(EngineTest, EndEntryKeepsTheDisplayAndEndsTheNumber) {
  Press("12");
  engine.EndEntry();
  EXPECT_EQ(Shown(), "12.");
  EXPECT_FALSE(engine.entering);
  EXPECT_FALSE(engine.pointEntered);
  Press("3");
  EXPECT_EQ(Shown(), "3.");
}

TEST_F(EngineTest, MemoryIndicatorFollowsTheValue) {
  const struct {
    const char* keys;
    double memory;
    bool held;
  } cases[] = {{"5m", 5.0, true},
               {"5m0m", 0.0, false},
               {"5p3p", 8.0, true},
               {"5p5sp", 0.0, false},
               {"5ml", 0.0, false},
               {"5mc", 5.0, true},
               {"1e307p1e307p", 1e307, true},
               {"r", 0.0, false},
               {"2s+3=sm", -1.0, true}};
  for (const auto& c : cases) {
    // The c key leaves memory as it is, as 5mc shows, so a new engine keeps one case's memory out
    // of the next.
    CalcEngine fresh;
    fresh.decimalSeparator = u'.';
    for (const char* k = c.keys; *k; ++k)
      if (!fresh.IsInError() || *k == 'c') fresh.HandleKey(*k);
    EXPECT_EQ(fresh.memoryValue, c.memory) << c.keys;
    EXPECT_EQ(fresh.IsMemoryHeld(), c.held) << c.keys;
  }
}

}  // namespace
}  // namespace enginetest
