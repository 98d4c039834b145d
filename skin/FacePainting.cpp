#include <string_view>
#include <utility>

#include "engine/CalcEngine.h"
#include "localization/MessageTexts.h"
#include "platform/Gdi.h"
#include "platform/Window.h"
#include "skin/Skin.h"

namespace {

constexpr UINT DisplayTextFormat = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;  // 38
constexpr int64_t BytesPerPixel = 3;  // the skin image: 24 bits, blue, green, red

RECT RectOf(const Skin& skin, KeyCode code) {
  RECT r{};
  skin.KeyRect(code, &r);
  return r;
}

// Whether all but the last character of the prepared text spell the word, as an
// error code with the separator appended does ("Error,").
bool SpellsErrorWord(const Text& text, Text::size_type n, std::u16string_view word) {
  return text.size() >= n && n == word.size() && std::u16string_view(text).substr(0, n) == word;
}

// The display text in the skin's display font and the skin author's text colour:
// the pressed panel's bottom-right pixel, which no key covers.
void DrawDisplayText(HDC dc, const Skin& skin, const Text& text, RECT display) {
  HFONT font = CreateFontIndirectW(&skin.displayFont);
  HFONT previousFont = font ? SelectObject(dc, font) : nullptr;
  COLORREF color = RGB(0, 0, 0);
  if (skin.HasImage()) {
    const SkinBitmap& image = skin.Image();
    const int64_t textColorColumn = int64_t(2) * skin.PanelWidth() - 1;
    const BYTE* pixel =
        image.pixels + int64_t(image.height - 1) * image.stride + textColorColumn * BytesPerPixel;
    color = RGB(pixel[2], pixel[1], pixel[0]);
  }
  SetTextColor(dc, color);
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text.c_str(), int(text.size()), &display, DisplayTextFormat);
  if (font) {
    SelectObject(dc, previousFont);
    DeleteObject(font);
  }
}

}  // namespace

Text FaceDisplayText(const CalcEngine& engine, const MessageTexts& messages, const Skin& skin) {
  const Text prepared = engine.PrepareDisplayText();
  Text text = prepared;
  if (!prepared.empty()) {
    const Text::size_type n = prepared.size() - 1;
    if (SpellsErrorWord(text, n, BigNumberText)) text = messages.bigNumberError;
    if (SpellsErrorWord(text, n, ErrorText)) text = messages.error;
    if (SpellsErrorWord(text, n, UndefinedText)) text = messages.undefined;
  }
  // A message text is never shortened; a number is.
  if (text == prepared) text = FitToDisplay(skin, text);
  return text;
}

void PaintWindow(HWND window, Skin& skin, const FaceState& state) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  skin.memoryShown = state.memoryShown;
  skin.separator = state.separator;
  // The face is composed straight into the window's picture: the paint's context
  // draws inside the update region alone, so a key and the display invalidated apart
  // are composed apart and the rest of the window keeps its pixels, and the screen
  // shows the window only once the paint is over, never half composed.
  if (dc) skin.PaintFace(dc, state.pressedKey, state.text, state.pressedInside);
  EndPaint(window, &paint);
}

RECT Skin::MemoryIndicatorRect() const {
  const RECT m = RectOf(*this, 'm');
  const RECT n = RectOf(*this, 'n');
  return RECT{n.left, n.top, n.left + (m.right - m.left), n.top + (m.bottom - m.top)};
}

void Skin::PaintFace(HDC dc, KeyCode key, const Text& text, int32_t pressed) {
  RECT d = RectOf(*this, 'e');
  const int32_t p = panelWidth, h = image.height;
  // Between a failed reload and the end of the program there is no image: the
  // steps that read its pixels are left out, never a released image read.
  const bool hasImage = HasImage();

  // The normal panel is converted from 24 bits in every paint rather than kept in
  // the screen's format beside the picture: a paint covers a key or two and the
  // display, and the copy would hold a whole face.
  if (hasImage) image.BlitTo(dc, 0, 0, 0, 0, p, h);
  // A paint that does not reach the display leaves its text alone: measuring and
  // drawing it is most of a small paint's work.
  if (RectVisible(dc, &d)) DrawDisplayText(dc, *this, text, d);

  const RECT c = RectOf(*this, ',');
  const RECT point = RectOf(*this, '.');
  if (hasImage && separator == u',')
    image.BlitTo(dc, point.left, point.top, c.left, c.top, point.right - point.left,
                 point.bottom - point.top);

  if (hasImage && memoryShown != 0) {
    const RECT m = RectOf(*this, 'm');
    const RECT i = MemoryIndicatorRect();
    image.BlitTo(dc, i.left, i.top, p + m.left, m.top, i.right - i.left, i.bottom - i.top);
  }

  RECT k{};
  const bool found = KeyRect(key, &k);
  if (hasImage && pressed != 0 && found) {
    if (separator == u',' && key == '.')
      image.BlitTo(dc, point.left, point.top, p + c.left, c.top, point.right - point.left,
                   point.bottom - point.top);
    else
      image.BlitTo(dc, k.left, k.top, p + k.left, k.top, k.right - k.left, k.bottom - k.top);
  }
}

void PaintKeyOutlines(HDC dc, const Skin& skin, int dx, int dy) {
  LOGFONTW labelFont{};
  labelFont.lfHeight = skin.PanelWidth() >= 480 ? -16 : -10;
  labelFont.lfWeight = FW_BOLD;
  HFONT label = CreateFontIndirectW(&labelFont);
  HFONT previousFont = label ? SelectObject(dc, label) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < KeyCount; ++i) {
    const RECT& r = skin.keyRects[i];
    if (r.right <= r.left && r.bottom <= r.top) continue;
    const ColorKeyEntry& entry = ColorKeyTable[i];
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(entry.red, entry.green, entry.blue));
    if (!pen) continue;
    HPEN previous = SelectObject(dc, pen);
    HBRUSH previousBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // The outline covers the region the key acts on, its last column and row left out.
    Rectangle(dc, dx + r.left, dy + r.top, dx + r.right, dy + r.bottom);
    SelectObject(dc, previousBrush);
    SelectObject(dc, previous);
    DeleteObject(pen);
    // Each outline carries its key's code, so an author sees which colour became
    // which key; white on a dark shadow reads on light and dark faces alike.
    const char16_t code[2] = {char16_t(entry.code), 0};
    SIZE size{0, 0};
    GetTextExtentExPointW(dc, code, 1, 0, nullptr, nullptr, &size);
    // A key too small for its label keeps its outline alone.
    if (size.cx + 3 > r.right - r.left || size.cy + 1 > r.bottom - r.top) continue;
    for (const auto& [offset, colour] :
         {std::pair{1, RGB(0, 0, 0)}, std::pair{0, RGB(255, 255, 255)}}) {
      RECT inside{dx + r.left + 2 + offset, dy + r.top + 1 + offset, dx + r.right, dy + r.bottom};
      SetTextColor(dc, colour);
      DrawTextW(dc, code, 1, &inside, DT_LEFT | DT_SINGLELINE);
    }
  }
  if (label) {
    SelectObject(dc, previousFont);
    DeleteObject(label);
  }
}

void PaintKeyOverlay(HDC dc, const Skin& skin, HWND mainWindow) {
  // The dc holds the whole screen; the face sits at the main window's origin.
  RECT window{0, 0, 0, 0};
  if (mainWindow) GetWindowRect(mainWindow, &window);
  PaintKeyOutlines(dc, skin, window.left, window.top);
}
