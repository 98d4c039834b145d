// Key sequences as typed, one character per key code ('i' 1/x, 'q' root, 's' sign,
// 'b' backspace, 'm' store, 'p' M+, 'r' recall, 'l' memory clear); '|' ends the entry
// the way a paste does.
#include "EngineFixture.h"

namespace enginetest {
namespace {

struct SequenceCase {
  const char* keys;
  const char* shown;  // prepared with '.' as the separator
  // Most rows end without an error and leave this out.
  bool inError = false;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << '"' << c.keys << '"'; }

// Both tests below run for every row, so a new row is checked with the point and with the comma as
// separator.
class KeySequenceTest : public EngineTest, public ::testing::WithParamInterface<SequenceCase> {
 protected:
  // Plays the row's keys on the fixture's engine. In the error state only the clear key is passed
  // on, so in "1/0=5+3=" the keys after the first equals sign are dropped here and the error
  // stays.
  void Run(char16_t separator) {
    engine.decimalSeparator = separator;
    const SequenceCase& c = GetParam();
    for (const char* k = c.keys; *k; ++k) {
      // The bar is a mark of this table and does not reach HandleKey.
      if (*k == '|')
        engine.EndEntry();
      else if (!engine.IsInError() || *k == 'c' || *k == 'C')
        engine.HandleKey(*k);
    }
  }
};

TEST_P(KeySequenceTest, ShowsTheExpectedText) {
  Run(u'.');
  EXPECT_EQ(Shown(), GetParam().shown);
  EXPECT_EQ(engine.IsInError(), GetParam().inError);
}

// The separator belongs to the prepared text alone. Were it stored in displayText, reading the
// number back would depend on the locale.
TEST_P(KeySequenceTest, ShowsTheLocaleSeparator) {
  Run(u',');
  std::string expected = GetParam().shown;
  // Swapping every point works for error rows too, since "Error." ends in the separator like a
  // number.
  for (char& ch : expected)
    if (ch == '.') ch = ',';
  EXPECT_EQ(Shown(), expected);
  EXPECT_EQ(Raw().find(','), std::string::npos) << "the kept text always uses '.'";
}

// Trailing zeros last only while the digits are being typed: "12.50" keeps its zero, but the
// exponent key, the sign key and the end of the entry drop it, as in "1.0e", "1.50s" and "1.50|".
// The sign key does not end the entry, so "12s3" goes on to -123. The exponent key does nothing on
// the untouched start display, so "e5" is just 5.
INSTANTIATE_TEST_SUITE_P(
    NumberEntry, KeySequenceTest,
    ::testing::Values(
        SequenceCase{"", "0."}, SequenceCase{"000", "0."}, SequenceCase{"0005", "5."},
        SequenceCase{"123456789", "123456789."}, SequenceCase{".", "0."}, SequenceCase{".5", "0.5"},
        SequenceCase{"12.50", "12.50"}, SequenceCase{"1..5", "1.5"}, SequenceCase{"1,5", "1.5"},
        SequenceCase{"12.b", "1."}, SequenceCase{"123b", "12."}, SequenceCase{"5b", "0."},
        SequenceCase{"5.e3", "5.e3"}, SequenceCase{"5e3", "5.e3"}, SequenceCase{"5E3", "5.e3"},
        SequenceCase{"5.2e-4", "5.2e-4"}, SequenceCase{"2.5e+", "2.5e+"},
        SequenceCase{"1.0e", "1.e"}, SequenceCase{"5ee3", "5.e3"}, SequenceCase{"e", "0."},
        SequenceCase{"e5", "5."}, SequenceCase{"5e-b", "5.e"}, SequenceCase{"12s3", "-123."},
        SequenceCase{"1.50s", "-1.5"}, SequenceCase{"5s", "-5."}, SequenceCase{"5ss", "5."},
        SequenceCase{"5.s", "-5."}, SequenceCase{"1e20s", "-1.e+20"}, SequenceCase{"12|3", "3."},
        SequenceCase{"12|", "12."}, SequenceCase{"1.50|", "1.5"}));

// Operators run from left to right: "2*3+4=" is 10. A repeated key applies the last operand again,
// so "2+3==" gives 5+3=8 and "2+3++" does the same, while "2+*3=" replaces the plus and gives 6.
// Percent is taken of the left operand for plus and minus, 200+10=210, but "200*5%" is
// 200*0.05=10. In "2.5e++3=" the first plus is the exponent's sign and the second the operator, so
// the sum is 5.5.
INSTANTIATE_TEST_SUITE_P(
    Operators, KeySequenceTest,
    ::testing::Values(
        SequenceCase{"2+3=", "5."}, SequenceCase{"2+3==", "8."}, SequenceCase{"2+3===", "11."},
        SequenceCase{"2+3+", "5."}, SequenceCase{"2+3++", "8."}, SequenceCase{"2+3+++", "11."},
        SequenceCase{"2*3+4=", "10."}, SequenceCase{"10-4=", "6."}, SequenceCase{"2x3=", "6."},
        SequenceCase{"2X3=", "6."}, SequenceCase{"2+*3=", "6."}, SequenceCase{"2+", "2."},
        SequenceCase{"3++", "3."}, SequenceCase{"5+0/", "5."}, SequenceCase{"5+0/2=", "2.5"},
        SequenceCase{"1/3=", "0.333333333"}, SequenceCase{"2/3s=", "-0.66666667"},
        SequenceCase{"2.5e++3=", "5.5"}, SequenceCase{"2.5e+-", "2.5e+"},
        SequenceCase{"200+5%", "210."}, SequenceCase{"200-5%", "190."},
        SequenceCase{"200*5%", "10."}, SequenceCase{"200/5%", "4000."}, SequenceCase{"5%", "5."},
        SequenceCase{"200+5%=", "210."}, SequenceCase{"4i", "0.25"}, SequenceCase{"4I", "0.25"},
        SequenceCase{"2+4i", "2.25"}, SequenceCase{"2+4i=", "0.25"}, SequenceCase{"4=i", "0.25"},
        SequenceCase{"9q", "3."}, SequenceCase{"9Q", "3."}, SequenceCase{"2+9q", "5."},
        SequenceCase{"2+9q=", "5."}, SequenceCase{"2q", "1.41421356"}, SequenceCase{"2+3=s", "-5."},
        SequenceCase{"2+3=s=", "-2."}, SequenceCase{"2+3=\r", "8."},
        SequenceCase{"1e20*1e20=", "1.e+40"}, SequenceCase{"1e307*10=", "BigNumberError.", true},
        SequenceCase{"2+5b3=", "3."}));

// The root of a negative number reads "Undefined", while division by zero and 1/x of zero read
// "Error". "0sq" takes the root of a negated zero, which is no error. Two additions of 1e307 make
// 2e307, a finite double that is still too large to show.
INSTANTIATE_TEST_SUITE_P(
    Errors, KeySequenceTest,
    ::testing::Values(SequenceCase{"1/0=", "Error.", true}, SequenceCase{"5/0+", "Error.", true},
                      SequenceCase{"0i", "Error.", true}, SequenceCase{"c=i", "Error.", true},
                      SequenceCase{"9sq", "Undefined.", true},
                      SequenceCase{"9s=q", "Undefined.", true},
                      SequenceCase{"5/0%", "Error.", true},
                      SequenceCase{"1/0=5+3=", "Error.", true}, SequenceCase{"1/0=c", "0."},
                      SequenceCase{"1/0=C2+3=", "5."}, SequenceCase{"0sq", "0."},
                      SequenceCase{"1e307p1e307p", "BigNumberError.", true}));

// The clear key leaves the memory alone, so "5mcr" brings the 5 back. Storing also ends the entry:
// in "5m4" the 4 starts a new number instead of making 54.
INSTANTIATE_TEST_SUITE_P(Memory, KeySequenceTest,
                         ::testing::Values(SequenceCase{"r", "0."}, SequenceCase{"5m3r", "5."},
                                           SequenceCase{"5mc", "0."}, SequenceCase{"5mcr", "5."},
                                           SequenceCase{"2+3m=", "6."},
                                           SequenceCase{"7m2+r=", "9."},
                                           SequenceCase{"5p3pr", "8."}, SequenceCase{"5m3|", "3."},
                                           SequenceCase{"5M2N3nR", "3."},
                                           SequenceCase{"5m4", "4."}));

// Cases the key rules leave open, built as a user expects.
INSTANTIATE_TEST_SUITE_P(
    OpenCases, KeySequenceTest,
    ::testing::Values(
        // A pasted number counts as typed for the operator that follows.
        SequenceCase{"2+3|+", "5."}, SequenceCase{"2+3|++", "8."}, SequenceCase{"2+3|=", "5."},
        SequenceCase{"3|++", "3."}, SequenceCase{"2+3+4|+", "9."}, SequenceCase{"4i9|+1=", "10."},
        // A number typed after 1/x or the root starts afresh.
        SequenceCase{"9q4+1=", "5."}, SequenceCase{"9q4i", "0.25"}, SequenceCase{"4i9q", "3."},
        SequenceCase{"4i9+1=", "10."}, SequenceCase{"9q4q", "2."},
        // The exponent key on "0." or on a result.
        SequenceCase{"12.5=e", "12.5e"}, SequenceCase{"12.5=e5.6", "5.6"},
        SequenceCase{"2+3=e=", "8."}, SequenceCase{".e", "0.e"}, SequenceCase{"12|e-", "12.e-"},
        // An operator pressed twice after a result that repeated nothing.
        SequenceCase{"9q++", "3."}, SequenceCase{"2+9q++", "5."}, SequenceCase{"9q4=++", "4."},
        SequenceCase{"5%3=++", "3."}, SequenceCase{"4i++", "0.25"},
        // Backspace over the point lets a new point in.
        SequenceCase{"12.b.5", "1.5"}));

class KeyCodeTest : public EngineTest {};

// HandleKey returns the code of the key it took the input for, so a caller can tell which key was
// meant. The codes 13 and 8 are the control characters for return and backspace.
TEST_F(KeyCodeTest, AliasesReturnTheCodeOfTheKeyOnTheFace) {
  const struct {
    char code;
    char returned;
  } cases[] = {{'x', '*'}, {'X', '*'}, {'*', '*'}, {',', '.'}, {'.', '.'}, {13, '='},
               {'=', '='}, {'E', 'e'}, {'I', 'i'}, {'Q', 'q'}, {'S', 's'}, {8, 'b'},
               {'C', 'c'}, {'L', 'l'}, {'M', 'm'}, {'n', 'n'}, {'N', 'N'}, {'P', 'p'},
               {'R', 'r'}, {'7', '7'}, {'+', '+'}, {'%', '%'}};
  for (const auto& c : cases) {
    // A new engine for each code keeps one key from changing how the next is taken.
    CalcEngine fresh;
    // The cast prints the code as a number, since 8 and 13 would be unreadable as characters.
    EXPECT_EQ(fresh.HandleKey(c.code), c.returned) << "code " << int(c.code);
  }
}

TEST_F(KeyCodeTest, CodesWithoutACommandChangeNothing) {
  // Stops in the middle of an operation, with 12 held, a plus pending and 3 being typed, so that a
  // stray change to any of them would show.
  Press("12+3");
  const CalcEngine before = engine;
  // The codes include a negative one where char is signed, which must not be used as a table
  // index, and 'B', which is no alias of 'b'.
  for (char code : {'a', ' ', 'z', 'y', '\x7f', '\x01', '\x07', char(-61), 'B', 'k'}) {
    EXPECT_EQ(engine.HandleKey(code), code);
    EXPECT_EQ(engine.displayText, before.displayText);
    EXPECT_EQ(engine.entering, before.entering);
    EXPECT_EQ(engine.accumulator, before.accumulator);
    EXPECT_EQ(engine.pendingOperation, before.pendingOperation);
  }
  // An unknown code is silent, unlike a known key that is refused.
  EXPECT_EQ(beeps, 0);
}

TEST_F(KeyCodeTest, ClearReturnsToTheStartStateAndKeepsTheMemory) {
  // Leaves 7 in memory, 5 as the running result and a multiplication pending, so the clear key has
  // something to reset.
  Press("7m2+3*");
  // Differs from the fixture's point, so the check below shows that clearing keeps the separator
  // in use.
  engine.decimalSeparator = u',';
  engine.HandleKey('c');
  // An engine that has had no keys: it already shows "0", but its separator is 0 until a caller
  // sets one.
  CalcEngine start;
  EXPECT_EQ(engine.displayText, u"0");
  EXPECT_EQ(engine.accumulator, 0.0);
  EXPECT_EQ(engine.shownValue, 0.0);
  EXPECT_EQ(engine.entryValue, 0.0);
  EXPECT_EQ(engine.lastOperand, 0.0);
  EXPECT_EQ(engine.pendingOperation, OpNone);
  EXPECT_EQ(engine.lastOperation, OpNone);
  EXPECT_EQ(engine.operandTyped, 0);
  // With flags of 0 or 1 the sum is 0 only if all five are clear.
  EXPECT_EQ(engine.entering + engine.pointEntered + engine.fractionStarted + engine.inError +
                engine.entryReformatted,
            0);
  EXPECT_EQ(engine.memoryValue, 7.0);
  EXPECT_TRUE(engine.IsMemoryHeld());
  EXPECT_EQ(engine.decimalSeparator, u',');
  EXPECT_EQ(start.displayText, u"0");
  EXPECT_EQ(start.decimalSeparator, 0);
}

TEST_F(KeyCodeTest, OnlyTheClearKeyRunsInError) {
  Press("7m1/0=");
  ASSERT_TRUE(engine.IsInError());
  // These go straight to HandleKey without the filter in Run, so it is the engine itself that must
  // ignore them. Among them 'l' would empty the memory and 'r' would replace the error text.
  for (char code : {'5', '+', '=', 'r', 'l', 's', 'b', 'e', '.'}) engine.HandleKey(code);
  EXPECT_EQ(Raw(), "Error");
  EXPECT_EQ(engine.memoryValue, 7.0);
  engine.HandleKey('C');
  EXPECT_FALSE(engine.IsInError());
  EXPECT_EQ(Shown(), "0.");
  EXPECT_TRUE(engine.IsMemoryHeld());
}

}  // namespace
}  // namespace enginetest
