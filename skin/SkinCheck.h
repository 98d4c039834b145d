// What a skin author needs to know about a loaded skin: every key's rectangle or
// its absence, key map colours that name no key (a sign of smoothing or of a
// wrong colour), keys that overlap, the display text colour, and whether twelve
// bold digits fit the display. The checks read the skin; they change nothing.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "skin/Skin.h"

// The widest display text entry must show: a nine-digit negative number with its
// separator and one more digit, measured as twelve digits.
inline constexpr const char16_t* DisplayProbeText = u"888888888888";

struct SkinCheckResult {
  int32_t panelWidth = 0;
  int32_t height = 0;
  RECT rects[KeyCount]{};
  bool present[KeyCount]{};
  std::vector<std::pair<uint32_t, long>> strayColors;  // 0xRRGGBB and pixel count
  std::vector<std::pair<int, int>> overlaps;           // table indexes
  COLORREF textColor = 0;
  int32_t displayWidth = 0;
  int32_t probeWidth = 0;  // the probe text in the display font

  bool AllPresent() const;
  bool DigitsFit() const { return present[ColorEntryOf('e')] && probeWidth <= displayWidth; }
  bool Passed() const { return AllPresent() && DigitsFit(); }
};

// Needs a started device for measuring the text; the skin must hold an image.
SkinCheckResult CheckSkin(const Skin& skin);
