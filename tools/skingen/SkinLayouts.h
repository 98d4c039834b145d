// What the bundled skins are made of: each set's look (its colours and the shape of
// its keys) and one layout per screen shape (the keys, their cells and the legend
// sizes), with the texts the display must show whole.
#pragma once

#include <vector>

#include "Canvas.h"

// Texts the display must show whole, in every language a dictionary is shipped for.
extern const std::vector<const char*> WholeDisplayTexts;
// Pixels left free on the display's left of the widest text.
inline constexpr int DisplaySpare = 2;

enum class Style { Digit, Function, Memory, Operator, Equals, Clear };

struct KeySpec {
  char code;
  int col, row, colSpan, rowSpan;
  const char* legend;
  Style style;
};

struct Layout {
  const char* name;
  int width, visibleHeight;  // the client area of the main window at 96 DPI
  int cols, rows;
  int displayFontTarget;  // the largest display text size wanted
  double displayPad;      // above and below the display text
  int digitSize;          // the legend size
  const std::vector<KeySpec>& keys;
};

struct KeyLook {
  Color fill, legend;
};

// Raised: shaded keys that sink when pressed. Outlined: keys framed in their legend's
// colour that turn to it, the legend to the fill, when pressed.
enum class KeyShape { Raised, Outlined };

struct Look {
  KeyShape shape;
  double margin;  // around the display and the keypad
  Color body, bodyShadow;
  Color displayBack, displayRim, displayText;
  double displayRimWidth;
  Color indicatorLit;
  KeyLook (*keyLook)(Style style);
};

struct SkinSet {
  const char* folder;  // under the output folder; "" for the output folder itself
  const Look& look;
  const std::vector<Layout>& layouts;
};

// The standard set, then the high-contrast one for low vision.
extern const std::vector<SkinSet> SkinSets;
