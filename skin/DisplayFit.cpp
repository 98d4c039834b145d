/*
 * Shortens a text until it fits the display area, measuring it on the screen's context in the
 * skin's display font. FitToDisplay first consults skin.lastFit, a one-entry memo written even
 * through a const Skin, and makes a DisplayMeasure only when the font, width or text differs from
 * the last one kept.
 */
#include <cstring>
#include <type_traits>

#include "platform/Gdi.h"
#include "skin/Skin.h"

namespace {

// Texts this short are never shortened; painting draws them whole and clipped.
constexpr Text::size_type MinFittedLength = 5;

// memcmp would also compare padding bytes, so the type must have none.
static_assert(std::has_unique_object_representations_v<LOGFONTW>, "fonts compare bytewise");

bool AskedBefore(const Skin::FittedText& last, const LOGFONTW& font, LONG width, const Text& text) {
  return last.width == width && last.text == text &&
         std::memcmp(&last.font, &font, sizeof font) == 0;
}

// The screen's device context with the skin's display font selected, for as long
// as one fitting or measuring takes.
class DisplayMeasure {
 public:
  // Members are initialised in declaration order: FontSelected reads screen_ and font_, so
  // previous_ must stay declared after both.
  explicit DisplayMeasure(const Skin& skin)
      : screen_(GetDC(nullptr)),
        font_(CreateFontIndirectW(&skin.displayFont)),
        previous_(FontSelected() ? SelectObject(screen_, font_) : nullptr) {}
  // The font is deselected before it is deleted, and the context is released last.
  ~DisplayMeasure() {
    if (FontSelected()) SelectObject(screen_, previous_);
    if (font_) DeleteObject(font_);
    if (screen_) ReleaseDC(nullptr, screen_);
  }
  DisplayMeasure(const DisplayMeasure&) = delete;
  DisplayMeasure& operator=(const DisplayMeasure&) = delete;

  bool FontSelected() const { return screen_ && font_; }
  LONG Width(const Text& text) const {
    SIZE size{0, 0};
    GetTextExtentExPointW(screen_, text.c_str(), int(text.size()), 0, nullptr, nullptr, &size);
    return size.cx;
  }

 private:
  HDC screen_;
  HFONT font_;
  HFONT previous_;
};

}  // namespace

Text FitToDisplay(const Skin& skin, const Text& text) {
  RECT d{};
  skin.KeyRect('e', &d);
  const LONG available = d.right - d.left;
  if (AskedBefore(skin.lastFit, skin.displayFont, available, text)) return skin.lastFit.fitted;

  const DisplayMeasure measure(skin);
  Text fitted = text;
  while (fitted.size() > MinFittedLength) {
    if (measure.Width(fitted) <= available) break;
    // 1.23456789e+100 gives up mantissa digits (1.2345678e+100, ...); its exponent
    // stays whole.
    const Text::size_type e = fitted.find(u'e');
    if (e != Text::npos) {
      // No mantissa character is left before the exponent, so there is nothing more to remove.
      if (e == 0) break;
      fitted.erase(e - 1, 1);
    } else {
      fitted.pop_back();
    }
  }

  // A fit measured without the display font is not remembered, so the next call measures again.
  if (measure.FontSelected())
    skin.lastFit = Skin::FittedText{skin.displayFont, available, text, fitted};
  return fitted;
}

LONG DisplayTextWidth(const Skin& skin, const Text& text) {
  return DisplayMeasure(skin).Width(text);
}
