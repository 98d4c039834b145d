// What a skin author needs to know about a loaded skin: every key's rectangle or
// its absence, key map colours that name no key (a sign of smoothing or of a
// wrong colour), keys that overlap, the display text colour, and whether twelve
// bold digits fit the display, and whether every message the display shows whole
// fits it with room to spare. The checks read the skin, and the file's own colours
// for the stray ones (the skin keeps the key map as key codes); they change nothing.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "skin/Skin.h"

// The widest display text entry must show: a nine-digit negative number with its
// separator and one more digit, measured as twelve digits.
inline constexpr const char16_t* DisplayProbeText = u"888888888888";
// The widest number the engine shows, which the display shortens to fit it.
inline constexpr const char16_t* NumberProbeText = u"-1.23456789e-100";
// Messages are never shortened: drawn right-aligned, each must leave this many
// columns free on the display's left, or its first letter is cut at the edge.
inline constexpr int32_t MessageSpare = 2;

struct MeasuredText {
  Text text;
  int32_t width = 0;  // in the display font
};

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
  MeasuredText number;     // the number probe as the display's fitting shortens it
  std::vector<MeasuredText> messages;

  bool AllPresent() const;
  bool DigitsFit() const { return present[ColorEntryOf('e')] && probeWidth <= displayWidth; }
  bool NumberFits() const { return number.width <= displayWidth && number.text.size() > 5; }
  bool MessageFits(const MeasuredText& m) const { return m.width <= displayWidth - MessageSpare; }
  bool MessagesFit() const;
  bool Passed() const { return AllPresent() && DigitsFit() && NumberFits() && MessagesFit(); }
};

// Needs a started device for measuring the text; the skin must hold an image, and
// its display font as a load leaves it: the texts are measured and fitted as the
// face measures and fits them.
// The key map is the skin file's key map panel as DecodeSkinFile gives it, with its
// colours. The messages are the texts the display shows in place of error codes, in
// every language the skin should serve.
SkinCheckResult CheckSkin(const Skin& skin, const SkinBitmap& keyMap,
                          const std::vector<Text>& messages = {});
