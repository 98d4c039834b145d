/*
 * Checks the two conversions between numbers and text: FormatValue, which writes the kept text of
 * a value, and ReadValue, which reads a number from the start of a text. Tables fix the expected
 * results at the limits, and two wider tests then compare thousands of values with the C library.
 * FormatValue also puts its engine into the error state when a value can't be shown, so the tests
 * check that state along with the text. ReadValue is static and needs no engine.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "EngineFixture.h"

namespace enginetest {
namespace {

struct FormatCase {
  double value;
  const char* text;
};

class FormatValueTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatValueTest, GivesTheKeptText) {
  // One engine per row, so an error from one value can't show up in the check of another.
  CalcEngine engine;
  const FormatCase& c = GetParam();
  EXPECT_EQ(ToUtf8(engine.FormatValue(c.value)), c.text) << "value " << c.value;
  EXPECT_FALSE(engine.IsInError());
}

// The sign takes up room and can change the form. 0.012345678 fits in 11 characters with nine
// decimals, and more than eight decimals below 0.1 means exponent form. Its negative needs 12, is
// cut to eight decimals and so stays "-0.01234568". In the same way 1234567890 fits in ten
// characters, and its negative goes to an exponent.
INSTANTIATE_TEST_SUITE_P(
    Magnitudes, FormatValueTest,
    ::testing::Values(FormatCase{0.0, "0."}, FormatCase{-0.0, "-0."}, FormatCase{1.0, "1."},
                      FormatCase{-1.0, "-1."}, FormatCase{25.0, "25."}, FormatCase{12.5, "12.5"},
                      FormatCase{0.1, "0.1"}, FormatCase{1.0 / 3.0, "0.333333333"},
                      FormatCase{2.0 / 3.0, "0.666666667"}, FormatCase{-2.0 / 3.0, "-0.66666667"},
                      FormatCase{std::sqrt(2.0), "1.41421356"}, FormatCase{0.000015, "0.000015"},
                      FormatCase{1e-8, "0.00000001"}, FormatCase{0.012345678, "1.23456780e-002"},
                      FormatCase{-0.012345678, "-0.01234568"}, FormatCase{5e-9, "5.00000000e-009"},
                      FormatCase{123456789.5, "123456790."},
                      FormatCase{999999999.99, "1000000000."},
                      FormatCase{1234567890.0, "1234567890."},
                      FormatCase{-1234567890.0, "-1.23456789e+009"},
                      FormatCase{1e10, "1.00000000e+010"}, FormatCase{1e300, "1.00000000e+300"},
                      FormatCase{-1e-300, "-1.00000000e-300"},
                      FormatCase{4.9406564584124654e-324, "4.94065646e-324"},
                      FormatCase{1.7976931348623158e307, "1.79769313e+307"},
                      FormatCase{-1.7976931348623158e307, "-1.79769313e+307"}));

// The limit is a tenth of the largest double: 1.8e307 is finite, but ten times it is not. The
// largest double is therefore an error just like infinity.
TEST(FormatValueOverflow, TenfoldOverflowIsBigNumberError) {
  for (double v : {1.8e307, -1.8e307, std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::max()}) {
    CalcEngine engine;
    EXPECT_EQ(ToUtf8(engine.FormatValue(v)), "BigNumberError") << v;
    EXPECT_TRUE(engine.IsInError());
  }
}

// Not a number fails every comparison, so a range check alone would not catch it.
TEST(FormatValueOverflow, NotANumberIsAnErrorNotAText) {
  CalcEngine engine;
  EXPECT_EQ(ToUtf8(engine.FormatValue(std::numeric_limits<double>::quiet_NaN())), "Error");
  EXPECT_TRUE(engine.IsInError());
}

// The C library's own conversions, in the C locale, taken step by step: the
// engine's conversions must give the same digits and the same rounding.
std::string LibraryFormat(double v) {
  // The limits compare the magnitude, while the lengths below include the minus sign.
  const double a = std::fabs(v);
  // The longest fixed form has a sign, 309 digits, a point and 17 decimals, 328 characters in all.
  char t[400];
  std::snprintf(t, sizeof t, "%.17f", v);
  // Drops one decimal at a time, rounding again from the value and not from the shorter text. For
  // -2/3, nine decimals give 12 characters, one too many, and eight give "-0.66666667". Exactly 1
  // meets neither condition and is left to the zero trimming.
  for (int n = 9; (std::strlen(t) > 10 && a > 1.0) || (std::strlen(t) > 11 && a < 1.0); --n) {
    // A number with more than ten whole digits stays too long even without decimals, so the loop
    // has to stop here.
    if (n < 0) break;
    char format[16];
    std::snprintf(format, sizeof format, "%%.%df", n);
    std::snprintf(t, sizeof t, format, v);
  }
  std::string s = t;
  // Without this test a whole number such as 1000000000 would lose its own zeros.
  if (s.find('.') != std::string::npos)
    while (s.size() > 1 && s.back() == '0') s.pop_back();
  const auto point = s.find('.');
  const std::size_t fraction = point == std::string::npos ? 0 : s.size() - point - 1;
  // Below 0.1, a number goes to exponent form if it needs more than eight decimals or is under
  // 1e-8; from 1e9 up, if it is longer than ten characters.
  if ((a < 1.0 && v != 0.0 && a < 0.1 && (fraction > 8 || a < 1e-8)) ||
      (a >= 1.0 && s.size() > 10 && a >= 1e9)) {
    std::snprintf(t, sizeof t, "%.8e", v);
    s = t;
    const auto e = s.find('e');
    const std::size_t digits = s.size() - (e + 2);
    // The kept text has at least three exponent digits, where the library may write two: "e+10"
    // becomes "e+010".
    if (digits < 3) s = s.substr(0, e + 2) + std::string(3 - digits, '0') + s.substr(e + 2);
  }
  if (s.find('.') == std::string::npos) s += '.';
  return s;
}

TEST(FormatValueConversions, MatchTheCLibraryAcrossMagnitudes) {
  std::vector<double> values;
  // The lowest powers underflow to zero, which adds both signed zeros, and the highest overflow
  // and are skipped below. Factors just under 10 make the rounding carry into a new digit.
  for (int e = -330; e <= 308; ++e)
    for (double m : {1.0, 1.5, 2.5, 9.999999999, 9.9999999995, 1.23456789012345})
      for (double sign : {1.0, -1.0}) values.push_back(sign * m * std::pow(10.0, e));
  for (double v : {0.1, 0.09999999999, 1e-8, 9.9999999e-9, 1e9, 999999999.5, 9999999999.4,
                   9999999999.5, 1e10, 0.5, 2.5, 0.05, 0.000000015, 0.125, 1.0000000001})
    for (double sign : {1.0, -1.0}) values.push_back(sign * v);
  // The fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937_64 random(20261222);
  // Drawing the exponent, not the value, spreads the numbers evenly over the magnitudes from 1e-40
  // to 1e40.
  std::uniform_real_distribution<double> exponent(-40.0, 40.0);
  for (int i = 0; i < 5000; ++i)
    values.push_back((i % 2 ? -1.0 : 1.0) * std::pow(10.0, exponent(random)));

  CalcEngine engine;
  for (double v : values) {
    // Such a value would put the shared engine into the error state, which the last check rules
    // out.
    if (std::isinf(v * 10.0)) continue;
    ASSERT_EQ(ToUtf8(engine.FormatValue(v)), LibraryFormat(v)) << std::hexfloat << v;
  }
  EXPECT_FALSE(engine.IsInError());
}

struct ReadCase {
  const char* text;
  double value;
};

class ReadValueTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadValueTest, ReadsTheLongestNumericPrefix) {
  const ReadCase& c = GetParam();
  const double v = CalcEngine::ReadValue(ToText(c.text));
  EXPECT_EQ(v, c.value) << '"' << c.text << '"';
  // -0.0 equals 0.0, so only the sign bit tells "-0" from "0".
  EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << '"' << c.text << '"';
}

constexpr double Inf = std::numeric_limits<double>::infinity();

// An exponent without digits is left out, so "1.e+" is 1. The 20-digit exponent is too large for a
// 64-bit integer and must still end as infinity, while a zero mantissa stays zero under any
// exponent. "0x10", "inf" and "nan" read as 0, where strtod would accept them.
INSTANTIATE_TEST_SUITE_P(
    Prefixes, ReadValueTest,
    ::testing::Values(
        ReadCase{"5..e", 5.0}, ReadCase{"1.e", 1.0}, ReadCase{"", 0.0}, ReadCase{"abc", 0.0},
        ReadCase{"-", 0.0}, ReadCase{".", 0.0}, ReadCase{"-.e5", 0.0}, ReadCase{".5", 0.5},
        ReadCase{"-0", -0.0}, ReadCase{"0.", 0.0}, ReadCase{"5.e3", 5000.0},
        ReadCase{"5.2e-4", 5.2e-4}, ReadCase{"1.e+", 1.0}, ReadCase{"1e+7x", 1e7},
        ReadCase{"12abc", 12.0}, ReadCase{"+3", 3.0}, ReadCase{" 7", 7.0}, ReadCase{"1.5E2", 150.0},
        ReadCase{"-12.50", -12.5}, ReadCase{"0.1", 0.1}, ReadCase{"1.00000000e+010", 1e10},
        ReadCase{"1e309", Inf}, ReadCase{"-1e309", -Inf}, ReadCase{"1e99999999999999999999", Inf},
        ReadCase{"0.000e99999", 0.0}, ReadCase{"1e-400", 0.0}, ReadCase{"-1e-400", -0.0},
        ReadCase{"1e-323", 1e-323}, ReadCase{"0.0001e-320", 0.0},
        ReadCase{"12345678901234567890123", 12345678901234567890123.0}, ReadCase{"0x10", 0.0},
        ReadCase{"inf", 0.0}, ReadCase{"nan", 0.0}, ReadCase{"Error", 0.0}));

TEST(ReadValueConversions, MatchTheCLibraryOnRandomTexts) {
  // Texts made of the characters a display or a paste can hold; none of them can
  // spell a hexadecimal, "inf" or "nan" form.
  const char alphabet[] = "0123456789..eE+-- a";
  std::mt19937_64 random(7);
  // The array's size includes the closing null, so the last usable index is two less than the
  // size.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2), length(0, 12);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    for (std::size_t n = length(random); n > 0; --n) text += alphabet[pick(random)];
    // Every third text starts with a digit and an exponent from -350 to 349, for instance "3e-347"
    // for i = 3, since random characters alone would seldom reach overflow or underflow.
    if (i % 3 == 0) text = std::to_string(i % 7) + "e" + std::to_string(i % 700 - 350) + text;
    const double expected = std::strtod(text.c_str(), nullptr);
    const double v = CalcEngine::ReadValue(ToText(text));
    ASSERT_EQ(v, expected) << '"' << text << '"';
    ASSERT_EQ(std::signbit(v), std::signbit(expected)) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace enginetest
