/*
 * Checks how the engine turns its raw display text into the text to be shown. Each case sets the
 * engine's fields directly instead of pressing keys, so a state and its text can be paired at
 * will. The table is run twice, once with a comma and once with a point as separator, and a last
 * test covers an engine left as constructed.
 */
#include "EngineFixture.h"

namespace enginetest {
namespace {

// Result sets none of the engine's three flags, Entry sets entering, Reformatted sets entering and
// entryReformatted, and InError sets inError alone.
enum Mode { Result, Entry, Reformatted, InError };

// displayText is always written with a point, whatever separator the engine is given.
struct PrepareCase {
  const char* displayText;
  Mode mode;
  const char* prepared;  // with ',' as the separator
};

class PrepareDisplayTextTest : public ::testing::TestWithParam<PrepareCase> {
 protected:
  std::string Prepare(char16_t separator) {
    const PrepareCase& c = GetParam();
    CalcEngine engine;
    engine.decimalSeparator = separator;
    engine.displayText = ToText(c.displayText);
    engine.entering = c.mode == Entry || c.mode == Reformatted;
    engine.entryReformatted = c.mode == Reformatted;
    engine.inError = c.mode == InError;
    const Text before = engine.displayText;
    std::string prepared = ToUtf8(engine.PrepareDisplayText());
    EXPECT_EQ(engine.displayText, before) << "preparing changes nothing";
    return prepared;
  }
};

TEST_P(PrepareDisplayTextTest, CommaSeparator) { EXPECT_EQ(Prepare(u','), GetParam().prepared); }

TEST_P(PrepareDisplayTextTest, PointSeparator) {
  std::string expected = GetParam().prepared;
  // Every comma in an expected text is the separator, so swapping them all is enough: "1,5e+10"
  // becomes "1.5e+10". A case with a comma of another kind would break this.
  for (char& ch : expected)
    if (ch == ',') ch = '.';
  EXPECT_EQ(Prepare(u'.'), expected);
}

// The same digits can come out differently by mode: "12.50" keeps its zero during entry, while the
// result "1.50" becomes "1,5". A text without a separator gains one, after the mantissa if there
// is an exponent: "100" gives "100," and "5e3" gives "5,e3". A result's three-digit exponent loses
// one leading zero, so e+009 becomes e+09 and e+300 stays.
INSTANTIATE_TEST_SUITE_P(
    Modes, PrepareDisplayTextTest,
    ::testing::Values(PrepareCase{"0", Result, "0,"}, PrepareCase{"12", Entry, "12,"},
                      PrepareCase{"12.50", Entry, "12,50"}, PrepareCase{"1.50", Result, "1,5"},
                      PrepareCase{"12.5", Result, "12,5"}, PrepareCase{"5.", Result, "5,"},
                      PrepareCase{"100", Result, "100,"},
                      PrepareCase{"1.23456780e-002", Result, "1,2345678e-02"},
                      PrepareCase{"-1.23456789e+009", Result, "-1,23456789e+09"},
                      PrepareCase{"1.00000000e+010", Result, "1,e+10"},
                      PrepareCase{"1.00000000e+300", Result, "1,e+300"},
                      PrepareCase{"-1.50000000e+010", Reformatted, "-1,5e+10"},
                      PrepareCase{"5.e3", Entry, "5,e3"}, PrepareCase{"5.2e-4", Entry, "5,2e-4"},
                      PrepareCase{"1.0e", Entry, "1,e"}, PrepareCase{"Error", InError, "Error,"},
                      PrepareCase{"Undefined", InError, "Undefined,"},
                      PrepareCase{"BigNumberError", InError, "BigNumberError,"},
                      // A typed exponent keeps its zeros: 5e020 is what was keyed.
                      PrepareCase{"5.e020", Entry, "5,e020"}, PrepareCase{"5e3", Entry, "5,e3"},
                      // Backspace inside a reformatted exponent must not garble it.
                      PrepareCase{"-1.5e+0", Reformatted, "-1,5e+0"},
                      PrepareCase{"-1.5e+02", Reformatted, "-1,5e+02"}));

// Neither the text nor the separator is set here, so the expected "0." also pins the starting text
// of a new engine.
TEST(PrepareDisplayTextSeparator, FallsBackToPointBeforeTheLocaleIsRead) {
  CalcEngine engine;
  EXPECT_EQ(ToUtf8(engine.PrepareDisplayText()), "0.");
}

}  // namespace
}  // namespace enginetest
