#include "skin/SkinCheck.h"

#include <algorithm>
#include <map>

#include "platform/Gdi.h"

bool SkinCheckResult::AllPresent() const {
  return std::all_of(std::begin(present), std::end(present), [](bool p) { return p; });
}

bool SkinCheckResult::MessagesFit() const {
  return std::all_of(messages.begin(), messages.end(),
                     [this](const MeasuredText& m) { return MessageFits(m); });
}

SkinCheckResult CheckSkin(const Skin& skin, const std::vector<Text>& messages) {
  SkinCheckResult result;
  result.panelWidth = skin.panelWidth;
  result.height = skin.image.height;
  for (int i = 0; i < KeyCount; ++i) {
    result.rects[i] = skin.keyRects[i];
    const RECT& r = skin.keyRects[i];
    // A key's colour found anywhere gives it a rectangle other than all zero, except
    // for a single pixel at the origin, which the key map cannot tell from none.
    result.present[i] =
        r.left != 0 || r.top != 0 || r.right != 0 || r.bottom != 0 || skin.MatchKeyColor(0, 0) == i;
  }

  std::map<uint32_t, long> stray;
  if (skin.HasImage()) {
    const int32_t p = skin.panelWidth;
    for (int32_t y = 0; y < skin.image.height; ++y) {
      const BYTE* pixel = skin.image.pixels + int64_t(y) * skin.image.stride + int64_t(2) * p * 3;
      for (int32_t x = 0; x < p; ++x, pixel += 3) {
        uint32_t rgb = uint32_t(pixel[2]) << 16 | uint32_t(pixel[1]) << 8 | pixel[0];
        if (rgb == 0 || rgb == 0xFFFFFF) continue;  // the backgrounds that name no key
        if (MatchColorEntry(pixel[2], pixel[1], pixel[0]) < 0) ++stray[rgb];
      }
    }
    const BYTE* text = skin.image.pixels + int64_t(skin.image.height - 1) * skin.image.stride +
                       (int64_t(2) * p - 1) * 3;
    result.textColor = RGB(text[2], text[1], text[0]);
  }
  for (auto [rgb, count] : stray) result.strayColors.push_back({rgb, count});
  std::sort(result.strayColors.begin(), result.strayColors.end(),
            [](const auto& a, const auto& b) { return a.second > b.second; });

  // Keys act on [left, right) × [top, bottom); two keys overlap when those meet.
  for (int i = 0; i < KeyCount; ++i) {
    for (int j = i + 1; j < KeyCount; ++j) {
      const RECT& a = result.rects[i];
      const RECT& b = result.rects[j];
      if (std::max(a.left, b.left) < std::min(a.right, b.right) &&
          std::max(a.top, b.top) < std::min(a.bottom, b.bottom))
        result.overlaps.push_back({i, j});
    }
  }

  RECT display{};
  skin.KeyRect('e', &display);
  result.displayWidth = display.right - display.left;
  LOGFONTW font{};
  font.lfHeight = display.top - display.bottom;
  font.lfWeight = FW_BOLD;
  HDC screen = GetDC(nullptr);
  HFONT made = CreateFontIndirectW(&font);
  HFONT previous = (screen && made) ? SelectObject(screen, made) : nullptr;
  auto width = [screen](const Text& text) {
    SIZE size{0, 0};
    GetTextExtentExPointW(screen, text.c_str(), int(text.size()), 0, nullptr, nullptr, &size);
    return int32_t(size.cx);
  };
  result.probeWidth = width(DisplayProbeText);
  for (const Text& message : messages) result.messages.push_back({message, width(message)});
  // The display's own shortening: mantissa digits go from before the exponent until
  // the text fits or is down to five characters.
  Text number = NumberProbeText;
  while (number.size() > 5 && width(number) > result.displayWidth) {
    const Text::size_type e = number.find(u'e');
    if (e == 0) break;
    number.erase(e == Text::npos ? number.size() - 1 : e - 1, 1);
  }
  result.number = {number, width(number)};
  if (screen && made) SelectObject(screen, previous);
  if (made) DeleteObject(made);
  if (screen) ReleaseDC(nullptr, screen);
  return result;
}
