/*
 * Shortens a number until it fits the display area's width in the skin's display font. Each round
 * measures the text and drops one character, and the last result is kept in the skin, so
 * repainting an unchanged display measures nothing.
 */
#include <cstring>
#include <type_traits>

#include "platform/Gdi.h"
#include "skin/Skin.h"

namespace {

// Texts this short are never shortened; painting draws them whole and clipped.
constexpr Text::size_type MinFittedLength = 5;

static_assert(std::has_unique_object_representations_v<LOGFONTW>, "fonts compare bytewise");

// Compares the text as it was asked for, not as shortened; a new font or width also forces a fresh
// measurement.
bool AskedBefore(const Skin::FittedText& last, const LOGFONTW& font, LONG width, const Text& text) {
  return last.width == width && last.text == text &&
         std::memcmp(&last.font, &font, sizeof font) == 0;
}

}  // namespace

Text FitToDisplay(const Skin& skin, const Text& text) {
  RECT d{};
  skin.KeyRect('e', &d);
  const LONG available = d.right - d.left;
  if (AskedBefore(skin.lastFit, skin.displayFont, available, text)) return skin.lastFit.fitted;

  HDC screen = GetDC(nullptr);
  HFONT font = CreateFontIndirectW(&skin.displayFont);
  HFONT previous = (screen && font) ? SelectObject(screen, font) : nullptr;

  Text fitted = text;
  while (fitted.size() > MinFittedLength) {
    SIZE size{0, 0};
    GetTextExtentExPointW(screen, fitted.c_str(), int(fitted.size()), 0, nullptr, nullptr, &size);
    if (size.cx <= available) break;
    // 1.23456789e+100 gives up mantissa digits (1.2345678e+100, ...); its exponent
    // stays whole.
    const Text::size_type e = fitted.find(u'e');
    if (e != Text::npos) {
      // No digit stands before a leading 'e', so nothing can be dropped.
      if (e == 0) break;
      // With 'e' at index 10 this removes index 9, the mantissa's last digit.
      fitted.erase(e - 1, 1);
    } else {
      fitted.pop_back();
    }
  }

  if (screen && font) SelectObject(screen, previous);
  if (font) DeleteObject(font);
  if (screen) ReleaseDC(nullptr, screen);
  // A result measured without the display font is returned but not remembered.
  if (screen && font) skin.lastFit = Skin::FittedText{skin.displayFont, available, text, fitted};
  return fitted;
}
