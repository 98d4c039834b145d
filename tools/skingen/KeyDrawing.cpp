/*
 * Paints a key in layers, later ones over earlier ones, with the legend last. DrawKey derives the
 * body from the key's cell, and LegendRoom narrows that body for the text, so a raised key that
 * sinks carries its legend along. DrawLitMemoryKey calls DrawKey first and adds its mark on top;
 * the other order would bury the mark.
 */
#include "KeyDrawing.h"

#include <cmath>
#include <cstring>

#include "CentredText.h"

namespace {

Color Lighter(Color c, double t) { return Mix(c, White, t); }
Color Darker(Color c, double t) { return Mix(c, Black, t); }

// The room a legend has on its key's body: clear of a raised key's edge, and of an
// outlined key's frame with two pixels to spare, so that no legend touches the
// frame's rounded corners.
Box LegendRoom(const Look& look, const Box& body, double scale) {
  switch (look.shape) {
    case KeyShape::Raised: return Box{body.x0 + 2 * scale, body.y0, body.x1 - 2 * scale, body.y1};
    case KeyShape::Outlined: {
      const double inset = 4 * scale;
      return Box{body.x0 + inset, body.y0 + inset, body.x1 - inset, body.y1 - inset};
    }
  }
  return body;
}

}  // namespace

void DrawKey(Canvas& c, const Box& cell, double scale, const Look& look, const KeyLook& key,
             bool pressed, Fonts& fonts, int legendSize, const char* legend, Color legendColor) {
  const bool onBaseline = std::strcmp(legend, ".") == 0 || std::strcmp(legend, ",") == 0;
  const double r = 5 * scale, line = 1 * scale;
  Box body = cell;
  switch (look.shape) {
    case KeyShape::Raised: {
      const double drop = 2 * scale;
      // The body gives up the cell's lowest two pixels so that both faces stay inside the cell: at
      // scale 1 a cell from 0 to 30 has its body at 0 to 28 and its shadow at 2 to 30, and when
      // pressed its body at 2 to 30.
      body.y1 -= drop;
      if (pressed) {
        body.y0 += drop;
        body.y1 += drop;
        Color fill = Lighter(key.fill, 0.22);
        FillRounded(c, body, r, Darker(fill, 0.35));
        Box inner{body.x0, body.y0 + line, body.x1, body.y1};
        FillRounded(c, inner, r, fill);
      } else {
        Box shadow{body.x0, body.y0 + drop, body.x1, body.y1 + drop};
        FillRounded(c, shadow, r, look.bodyShadow);
        FillRounded(c, body, r, Lighter(key.fill, 0.18));
        Box inner{body.x0, body.y0 + line, body.x1, body.y1};
        FillRounded(c, inner, r, key.fill);
      }
      break;
    }
    case KeyShape::Outlined: {
      const double frame = 2 * scale;
      FillRounded(c, body, r, key.legend);
      if (pressed) {
        // The caller's colour is dropped here: the whole body keeps the legend's colour, so the
        // text has to take the fill's to be seen.
        legendColor = key.fill;
      } else {
        Box inner{body.x0 + frame, body.y0 + frame, body.x1 - frame, body.y1 - frame};
        // The radius shrinks with the inset, 5 - 2 = 3 at scale 1, so the frame stays even round
        // the corners.
        FillRounded(c, inner, r - frame, key.fill);
      }
      break;
    }
  }
  DrawCentred(c, fonts, legendSize, legend, LegendRoom(look, body, scale),
              (body.y0 + body.y1) / 2 + line / 2, legendColor, onBaseline ? "8" : nullptr);
}

void DrawLitMemoryKey(Canvas& c, const Box& box, double s, const Look& look, Fonts& fonts,
                      int size) {
  const KeyLook memory = look.keyLook(Style::Memory);
  switch (look.shape) {
    case KeyShape::Raised: {
      DrawKey(c, box, s, look, memory, false, fonts, size, "MS", look.indicatorLit);
      // A lit strip under the legend makes the state plain even at a glance.
      const double inset = std::round((box.x1 - box.x0) * 0.22);
      // The raised body ends 2 * s above the box's end: with s = 1 and y1 = 40 the strip runs from
      // 33 to 35, three pixels above the body's end at 38.
      Box strip{box.x0 + inset, box.y1 - 2 * s - 5 * s, box.x1 - inset, box.y1 - 2 * s - 3 * s};
      FillRounded(c, strip, 1 * s, look.indicatorLit);
      break;
    }
    case KeyShape::Outlined: {
      DrawKey(c, box, s, look, memory, true, fonts, size, "MS", memory.legend);
      const double edge = 2 * s;
      FillFrame(c, Box{box.x0 + edge, box.y0 + edge, box.x1 - edge, box.y1 - edge}, 5 * s - edge,
                1 * s, memory.fill);
      break;
    }
  }
}
