// A fresh engine per test, driven through HandleKey, with a display that holds a
// known number of characters and a counter in place of the beep.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/CalcEngine.h"

namespace enginetest {

inline std::size_t displayWidth = 12;
inline int beeps = 0;

// Like the skin's fitting: texts of up to 5 characters are never shortened; a longer
// text loses the character before its exponent, or its last one, until it fits.
inline Text FitToWidth(const Text& text) {
  Text t = text;
  while (t.size() > 5 && t.size() > displayWidth) {
    const auto e = t.find(u'e');
    if (e == Text::npos)
      t.pop_back();
    else if (e == 0)
      break;
    else
      t.erase(e - 1, 1);
  }
  return t;
}

inline void CountBeep() { ++beeps; }

inline Text ToText(const std::string& s) { return Text(s.begin(), s.end()); }
inline std::string ToUtf8(const Text& t) { return std::string(t.begin(), t.end()); }

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    displayWidth = 12;
    beeps = 0;
    engine.decimalSeparator = u'.';
  }

  // Keys as typed: each character is one key code.
  void Press(const std::string& keys) {
    for (char k : keys) engine.HandleKey(k);
  }
  std::string Shown() const { return ToUtf8(engine.PrepareDisplayText()); }
  std::string Raw() const { return ToUtf8(engine.displayText); }

  // The display the engine fits its texts to; a test may change it at any time.
  CalcEngine::FitFunction display = FitToWidth;
  CalcEngine engine{[this](const Text& text) { return display(text); }, CountBeep};
};

}  // namespace enginetest
