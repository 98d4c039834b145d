#include "SkinRender.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "KeyDrawing.h"
#include "skin/ColorKeyTable.h"

namespace {

struct Region {
  int x0, y0, x1, y1;  // exclusive ends
};

void PaintRegion(Canvas& map, const Region& r, char code) {
  const ColorKeyEntry& e = ColorKeyTable[ColorEntryOf(code)];
  map.Fill(r.x0, r.y0, r.x1, r.y1, Color{e.red, e.green, e.blue});
}

constexpr double Gap = 4, TextInset = 3;

// The display text size: as large as wanted while every text the display shows
// whole fits with two pixels to spare, so no message loses its first letter.
int DisplayTextSize(const Layout& layout, int scale, Fonts& fonts, int textWidth) {
  int textSize = layout.displayFontTarget * scale;
  auto allFit = [&](int size) {
    for (const char* text : WholeDisplayTexts)
      if (fonts.Width(size, text) > textWidth - DisplaySpare) return false;
    return true;
  };
  while (textSize > 8 && !allFit(textSize)) --textSize;
  return textSize;
}

// A key's region is its cell and half the gap around it, so the regions tile the
// keypad and a tap between two keys still lands on one. The region's last column
// and row are not acted on; they lie in the gap, so no picture loses any of its key.
Region RegionOf(const Box& b, double scale) {
  const int half = int(Gap / 2 * scale);
  return Region{int(b.x0) - half, int(b.y0) - half, int(b.x1) + half, int(b.y1) + half};
}

// Below the visible face, out of the stylus's reach: ',' from the normal and pressed
// faces replaces the point key when the locale's separator is a comma; 'm' from the
// pressed face is the MS key with its light on, shown while the memory holds a value.
void DrawStrip(Skin& skin, const Layout& layout, const Look& look, int scale, Fonts& fonts,
               double stripTop, const Box& pointCell, const Box& memoryCell) {
  const double s = scale;
  const double stripY = std::round(stripTop * s);
  Box comma{std::round(look.margin * s), stripY, 0, 0};
  comma.x1 = comma.x0 + (pointCell.x1 - pointCell.x0);
  comma.y1 = comma.y0 + (pointCell.y1 - pointCell.y0);
  const KeyLook digit = look.keyLook(Style::Digit);
  int size = (layout.digitSize + 1) * scale;
  DrawKey(skin.normal, comma, s, look, digit, false, fonts, size, ",", digit.legend);
  DrawKey(skin.pressed, comma, s, look, digit, true, fonts, size, ",", digit.legend);
  PaintRegion(skin.keyMap, RegionOf(comma, s), ',');

  Box lit{comma.x1 + std::round(3 * Gap * s), stripY, 0, 0};
  lit.x1 = lit.x0 + (memoryCell.x1 - memoryCell.x0);
  lit.y1 = lit.y0 + (memoryCell.y1 - memoryCell.y0);
  const KeyLook memory = look.keyLook(Style::Memory);
  DrawKey(skin.normal, lit, s, look, memory, false, fonts, size, "MS", memory.legend);
  DrawLitMemoryKey(skin.pressed, lit, s, look, fonts, size);
  PaintRegion(skin.keyMap, RegionOf(lit, s), 'm');
}

// The display's rim and back on both faces, and the text's region in the key map.
void DrawDisplay(Skin& skin, const Layout& layout, const Look& look, double s, double displayHeight,
                 int textSize, int textWidth) {
  const double margin = look.margin;
  Box display{std::round(margin * s), std::round(margin * s),
              std::round((layout.width - margin) * s), std::round((margin + displayHeight) * s)};
  for (Canvas* face : {&skin.normal, &skin.pressed}) {
    const double rim = look.displayRimWidth * s;
    FillRounded(*face, display, 6 * s, look.displayRim);
    Box inner{display.x0 + rim, display.y0 + rim, display.x1 - rim, display.y1 - rim};
    FillRounded(*face, inner, 6 * s - rim, look.displayBack);
  }
  const int textTop = int(std::lround(display.y0 + (display.y1 - display.y0 - textSize) / 2));
  const int textLeft = int(std::lround((margin + TextInset) * s));
  PaintRegion(skin.keyMap,
              Region{textLeft, textTop, textLeft + textWidth + 1, textTop + textSize + 1}, 'e');
}

}  // namespace

Skin Render(const Layout& layout, const Look& look, int scale, Fonts& fonts) {
  const double s = scale;
  const int width = layout.width * scale;
  const double margin = look.margin;
  const int textWidth = int(std::lround((layout.width - 2 * margin - 2 * TextInset) * s));
  const int textSize = DisplayTextSize(layout, scale, fonts, textWidth);
  const double displayHeight = textSize / s + 2 * layout.displayPad;

  const double padTop = margin + displayHeight + Gap + 2;
  const double padBottom = layout.visibleHeight - margin;
  const double cellW = (layout.width - 2 * margin - (layout.cols - 1) * Gap) / layout.cols;
  const double cellH = (padBottom - padTop - (layout.rows - 1) * Gap) / layout.rows;

  // The strip below the visible face (DrawStrip).
  const double stripTop = layout.visibleHeight + Gap;
  const int height = int(std::lround(stripTop + cellH + std::max(margin, Gap))) * scale;
  Skin skin(width, height, look.body);
  skin.displayTextSize = textSize;

  auto px = [s](double v) { return v * s; };
  auto cellBox = [&](int col, int row, int colSpan, int rowSpan) {
    double x0 = margin + col * (cellW + Gap), y0 = padTop + row * (cellH + Gap);
    double x1 = x0 + colSpan * cellW + (colSpan - 1) * Gap;
    double y1 = y0 + rowSpan * cellH + (rowSpan - 1) * Gap;
    return Box{std::round(px(x0)), std::round(px(y0)), std::round(px(x1)), std::round(px(y1))};
  };
  DrawDisplay(skin, layout, look, s, displayHeight, textSize, textWidth);

  Box pointCell{}, memoryCell{};
  for (const KeySpec& key : layout.keys) {
    Box cell = cellBox(key.col, key.row, key.colSpan, key.rowSpan);
    const KeyLook keyLook = look.keyLook(key.style);
    // One size class for every legend: digits, symbols and words alike ("1/x" and
    // "MC" are not set smaller than their neighbours); symbols get one size more for
    // their lighter ink.
    const bool digit = std::strlen(key.legend) == 1 && key.legend[0] >= '0' && key.legend[0] <= '9';
    const int size = (digit ? layout.digitSize : layout.digitSize + 1) * scale;
    DrawKey(skin.normal, cell, s, look, keyLook, false, fonts, size, key.legend, keyLook.legend);
    DrawKey(skin.pressed, cell, s, look, keyLook, true, fonts, size, key.legend, keyLook.legend);
    PaintRegion(skin.keyMap, RegionOf(cell, s), key.code);
    if (key.code == '.') pointCell = cell;
    if (key.code == 'n') memoryCell = cell;
  }

  DrawStrip(skin, layout, look, scale, fonts, stripTop, pointCell, memoryCell);

  // The pressed face's bottom-right pixel gives the display text its colour.
  skin.pressed.At(width - 1, height - 1) = look.displayText;
  return skin;
}
