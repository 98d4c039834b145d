// Number <-> text conversions of the engine. They never look at the process
// locale: the engine's texts always use '.', and the exponent form always has
// three exponent digits (1.00000000e+010), whatever the C library would print.
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "engine/CalcEngine.h"

namespace {

// The longest text that gets past the overflow check is the fixed-point form of
// 1.7976931348623158e307 with 17 fraction digits: 327 characters with its sign.
constexpr std::size_t FormatBufferSize = 352;

constexpr int FirstFractionDigits = 17;
constexpr int MostFractionDigits = 9;
constexpr int ExponentFractionDigits = 8;
constexpr std::size_t LongestAbove1 = 10;
constexpr std::size_t LongestBelow1 = 11;
constexpr double SmallestFixed = 1e-8;
constexpr double LargestFixedWithoutCheck = 1e9;
constexpr double ExponentOnlyFrom = 1e10;

class NumberText {
 public:
  void Fixed(double value, int fractionDigits) {
    Finish(std::to_chars(text_.data(), text_.data() + text_.size(), value, std::chars_format::fixed,
                         fractionDigits));
  }

  // "%.8e" with the exponent widened to three digits: 1.23456780e-002.
  void Exponent(double value) {
    Finish(std::to_chars(text_.data(), text_.data() + text_.size(), value,
                         std::chars_format::scientific, ExponentFractionDigits));
    const std::size_t e = Find('e');
    if (e == npos || length_ < e + 2) return;
    const std::size_t digits = length_ - (e + 2);
    if (digits >= 3) return;
    const std::size_t pad = 3 - digits;
    for (std::size_t i = length_; i-- > e + 2;) text_[i + pad] = text_[i];
    for (std::size_t i = 0; i < pad; ++i) text_[e + 2 + i] = '0';
    length_ += pad;
  }

  std::size_t Find(char c) const {
    for (std::size_t i = 0; i < length_; ++i)
      if (text_[i] == c) return i;
    return npos;
  }

  std::size_t Length() const { return length_; }
  char Last() const { return text_[length_ - 1]; }
  void DropLast() { --length_; }
  void Append(char c) { text_[length_++] = c; }

  Text ToText() const { return Text(text_.data(), text_.data() + length_); }

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  void Finish(std::to_chars_result result) {
    length_ = result.ec == std::errc() ? static_cast<std::size_t>(result.ptr - text_.data()) : 0;
  }

  std::array<char, FormatBufferSize> text_{};
  std::size_t length_ = 0;
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

}  // namespace

Text CalcEngine::FormatValue(double value) {
  // Only a value restored from an altered registry can be NaN; showing it as
  // "nan." would pass for a number.
  if (std::isnan(value)) {
    inError = 1;
    return ErrorText;
  }
  if (std::isinf(value * 10.0)) {
    inError = 1;
    return BigNumberText;
  }
  const double magnitude = std::fabs(value);

  NumberText t;
  // From 1e10 on even the text without fraction digits has 11 characters or more,
  // so the steps below always end in the exponent form; skipping them saves ten
  // conversions of up to 300 digits each.
  if (magnitude >= ExponentOnlyFrom) {
    t.Exponent(value);
    return t.ToText();
  }

  t.Fixed(value, FirstFractionDigits);
  for (int digits = MostFractionDigits; (t.Length() > LongestAbove1 && magnitude > 1.0) ||
                                        (t.Length() > LongestBelow1 && magnitude < 1.0);
       --digits) {
    if (digits < 0) break;
    t.Fixed(value, digits);
  }

  if (t.Find('.') != NumberText::npos)
    while (t.Length() > 1 && t.Last() == '0') t.DropLast();

  bool exponentForm;
  if (magnitude < 1.0) {
    const std::size_t point = t.Find('.');
    const std::size_t fractionDigits = point == NumberText::npos ? 0 : t.Length() - point - 1;
    exponentForm = value != 0.0 && magnitude < 0.1 &&
                   (fractionDigits > static_cast<std::size_t>(ExponentFractionDigits) ||
                    magnitude < SmallestFixed);
  } else {
    exponentForm = t.Length() > LongestAbove1 && magnitude >= LargestFixedWithoutCheck;
  }
  if (exponentForm) t.Exponent(value);

  if (t.Find('.') == NumberText::npos) t.Append('.');
  return t.ToText();
}

namespace {

// The exponent at text[i] (an 'e', an optional sign, digits) appended to the number
// and added to the position of its first significant digit; nothing when no digit
// follows the 'e' ("1.e" reads 1).
void AppendExponent(const Text& text, std::size_t i, std::string& number, long& position) {
  const std::size_t n = text.size();
  if (i >= n || (text[i] != u'e' && text[i] != u'E')) return;
  std::size_t j = i + 1;
  bool exponentNegative = false;
  if (j < n && (text[j] == u'+' || text[j] == u'-')) {
    exponentNegative = text[j] == u'-';
    ++j;
  }
  if (j >= n || !IsDigit(text[j])) return;
  // Far beyond any double either way; saturating keeps the sum finite.
  constexpr long ExponentLimit = 100000;
  long exponent = 0;
  for (; j < n && IsDigit(text[j]); ++j)
    if (exponent < ExponentLimit) exponent = exponent * 10 + (text[j] - u'0');
  if (exponentNegative) exponent = -exponent;
  number += 'e';
  number += std::to_string(exponent);
  position += exponent;
}

}  // namespace

double CalcEngine::ReadValue(const Text& text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }

  std::string number;
  // Decimal position of the first significant digit, to tell an overflow from an
  // underflow when the conversion is out of range.
  long position = 0;
  bool significant = false;
  std::size_t mantissaDigits = 0;
  for (; i < n && IsDigit(text[i]); ++i, ++mantissaDigits) {
    number += static_cast<char>(text[i]);
    if (text[i] != u'0') significant = true;
    if (significant) ++position;
  }
  if (i < n && text[i] == u'.') {
    std::size_t j = i + 1;
    std::string fraction = ".";
    for (; j < n && IsDigit(text[j]); ++j, ++mantissaDigits) {
      fraction += static_cast<char>(text[j]);
      if (!significant) {
        if (text[j] != u'0')
          significant = true;
        else
          --position;
      }
    }
    if (mantissaDigits > 0) {
      number += fraction;
      i = j;
    }
  }
  if (mantissaDigits == 0) return 0.0;

  AppendExponent(text, i, number, position);

  double value = 0.0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) value = position > 0 ? HUGE_VAL : 0.0;
  return negative ? -value : value;
}
