#include "skin/SkinCheck.h"

#include <algorithm>
#include <map>

#include "platform/Gdi.h"

namespace {

void FindKeys(const Skin& skin, SkinCheckResult& result) {
  for (int i = 0; i < KeyCount; ++i) {
    result.rects[i] = skin.keyRects[i];
    const RECT& r = skin.keyRects[i];
    // A key's colour found anywhere gives it a rectangle other than all zero, except
    // for a single pixel at the origin, which the key map cannot tell from none.
    result.present[i] =
        r.left != 0 || r.top != 0 || r.right != 0 || r.bottom != 0 || skin.MatchKeyColor(0, 0) == i;
  }
}

// Key map colours of the file that name no key, the most frequent first, and the
// display text colour: the pressed panel's bottom-right pixel.
void ReadColors(const Skin& skin, const SkinBitmap& keyMap, SkinCheckResult& result) {
  std::map<uint32_t, long> stray;
  for (int32_t y = 0; keyMap.pixels && y < keyMap.height; ++y) {
    const BYTE* pixel = keyMap.pixels + int64_t(y) * keyMap.stride;
    for (int32_t x = 0; x < keyMap.width; ++x, pixel += 3) {
      uint32_t rgb = uint32_t(pixel[2]) << 16 | uint32_t(pixel[1]) << 8 | pixel[0];
      if (rgb == 0 || rgb == 0xFFFFFF) continue;  // the backgrounds that name no key
      if (MatchColorEntry(pixel[2], pixel[1], pixel[0]) < 0) ++stray[rgb];
    }
  }
  if (skin.HasImage()) {
    const SkinBitmap& image = skin.Image();
    const BYTE* text = image.pixels + int64_t(image.height - 1) * image.stride +
                       (int64_t(2) * skin.PanelWidth() - 1) * 3;
    result.textColor = RGB(text[2], text[1], text[0]);
  }
  for (auto [rgb, count] : stray) result.strayColors.push_back({rgb, count});
  std::sort(result.strayColors.begin(), result.strayColors.end(),
            [](const auto& a, const auto& b) { return a.second > b.second; });
}

// Keys act on [left, right) × [top, bottom); two keys overlap when those meet.
void FindOverlaps(SkinCheckResult& result) {
  for (int i = 0; i < KeyCount; ++i) {
    for (int j = i + 1; j < KeyCount; ++j) {
      const RECT& a = result.rects[i];
      const RECT& b = result.rects[j];
      if (std::max(a.left, b.left) < std::min(a.right, b.right) &&
          std::max(a.top, b.top) < std::min(a.bottom, b.bottom))
        result.overlaps.push_back({i, j});
    }
  }
}

// The texts measured and the number fitted as the face does it, in its font.
void MeasureDisplay(const Skin& skin, const std::vector<Text>& messages, SkinCheckResult& result) {
  RECT display{};
  skin.KeyRect('e', &display);
  result.displayWidth = display.right - display.left;
  auto width = [&skin](const Text& text) { return int32_t(DisplayTextWidth(skin, text)); };
  result.probeWidth = width(DisplayProbeText);
  for (const Text& message : messages) result.messages.push_back({message, width(message)});
  const Text number = FitToDisplay(skin, NumberProbeText);
  result.number = {number, width(number)};
}

}  // namespace

bool SkinCheckResult::AllPresent() const {
  return std::all_of(std::begin(present), std::end(present), [](bool p) { return p; });
}

bool SkinCheckResult::MessagesFit() const {
  return std::all_of(messages.begin(), messages.end(),
                     [this](const MeasuredText& m) { return MessageFits(m); });
}

SkinCheckResult CheckSkin(const Skin& skin, const SkinBitmap& keyMap,
                          const std::vector<Text>& messages) {
  SkinCheckResult result;
  result.panelWidth = skin.PanelWidth();
  result.height = skin.Image().height;
  FindKeys(skin, result);
  ReadColors(skin, keyMap, result);
  FindOverlaps(result);
  MeasureDisplay(skin, messages, result);
  return result;
}
