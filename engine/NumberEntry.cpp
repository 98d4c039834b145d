// The keys that build a number on the display: digits, point, exponent with its
// sign, backspace and the sign change.
#include <cassert>
#include <cmath>

#include "engine/CalcEngine.h"

namespace {

bool Contains(const Text& text, char16_t c) { return text.find(c) != Text::npos; }

}  // namespace

bool CalcEngine::DigitKey(int digit) {
  assert(digit >= 0 && digit <= 9 && "HandleKey passes the digit of '0' to '9'");
  Text previousText;
  const int32_t previousFraction = fractionStarted;
  const int32_t previousPoint = pointEntered;
  if (!entering) {
    previousText.swap(displayText);
    fractionStarted = 0;
    // A number begun after 1.5e on a result takes its point from the point key.
    pointEntered = 0;
  }

  const std::size_t count = displayText.size() + 1 - (Contains(displayText, u'.') ? 1 : 0);
  Text probe = PrepareDisplayText();
  probe += static_cast<char16_t>(FitProbeDigit);
  if (count > static_cast<std::size_t>(MaxEntryDigits) || Fit(probe) != probe) {
    // Only a fit that shortens even a two-character text refuses the first
    // digit of a number; the display must not be left empty by it.
    if (!entering) {
      displayText.swap(previousText);
      fractionStarted = previousFraction;
      pointEntered = previousPoint;
    }
    Beep();
    return false;
  }

  const char16_t character = static_cast<char16_t>(u'0' + digit);
  if (Contains(displayText, u'e')) {
    // 1.e30 takes a 7 but not an 8: 1e308 times ten overflows. 1.e-32 takes no 4:
    // 1e-324 is zero.
    const double tenfold = ReadValue(displayText + character) * 10.0;
    if (std::isinf(tenfold) || tenfold == 0.0) {
      Beep();
      return false;
    }
    displayText += character;
  } else if (pointEntered) {
    displayText += character;
    fractionStarted = 1;
  } else if (!entering || entryValue == 0.0) {
    displayText = Text(1, character);
  } else {
    displayText += character;
  }

  SetEntryFromText();
  operandTyped = 1;
  entering = 1;
  return true;
}

bool CalcEngine::PointKey() {
  if (!entering) {
    displayText = u"0.";
    fractionStarted = 0;
  } else {
    // The text checks keep a restored state whose flags disagree with its text
    // from growing a second point or a point inside the exponent.
    if (!fractionStarted && !pointEntered && !Contains(displayText, u'.') &&
        !Contains(displayText, u'e'))
      displayText += u'.';
    fractionStarted = 1;
  }
  SetEntryFromText();
  entering = 1;
  operandTyped = 1;
  pointEntered = 1;
  return true;
}

bool CalcEngine::ExponentKey(char16_t c) {
  if (displayText == u"0") return false;

  if (c == u'e') {
    if (Contains(displayText, u'e')) return false;
    if (pointEntered && fractionStarted) {
      displayText += u'e';
    } else {
      // 5 becomes 5.e so that the mantissa ends in its point; "0." just begun
      // and a result on the display already hold one.
      if (!Contains(displayText, u'.')) displayText += u'.';
      displayText += u'e';
      pointEntered = 1;
      fractionStarted = 1;
    }
  } else {
    const auto firstE = displayText.find(u'e');
    if (firstE == Text::npos || firstE + 1 != displayText.size()) return false;
    displayText += c;
  }
  // An 'e' or a sign without digits leaves the value as it is. Outside an entry
  // the text is a result, possibly rounded (123456790. for 123456789.5), so it
  // is not read back: the result and the operand of equals stay exact.
  if (entering) SetEntryFromText();
  return true;
}

bool CalcEngine::BackspaceKey() {
  if (!entering) {
    Beep();
    return false;
  }

  const std::size_t n = displayText.size();
  if (n > 0 && displayText.back() == u'.') {
    // 12. loses the point with the 2; a later point key must be able to put a
    // new point in, so the fraction is no longer started either.
    displayText.resize(n >= 2 ? n - 2 : 0);
    pointEntered = 0;
    fractionStarted = 0;
  } else if (n > 0) {
    displayText.pop_back();
  }

  if (displayText.empty() || displayText == u"-") ClearKey();
  SetEntryFromText();
  return true;
}

bool CalcEngine::SignKey() {
  if (entering) {
    entryValue = entryValue * -1.0;
    shownValue = entryValue;
    displayText = FormatValue(entryValue);
    if (!pointEntered && !displayText.empty() && displayText.back() == u'.') displayText.pop_back();
    entryReformatted = 1;
    return true;
  }
  ApplyOperation(-1.0, shownValue, OpMultiply);
  return true;
}
