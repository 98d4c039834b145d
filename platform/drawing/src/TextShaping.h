// The glyphs of a text in the order they are drawn. A text of joined, reordered or
// right-to-left scripts (Arabic, Hebrew, Syriac, Thaana, the Indic and Southeast
// Asian scripts) is laid out in its Unicode bidirectional order and shaped, by
// FriBidi and HarfBuzz, loaded when such a text is first laid out; any other text,
// or any text when either library is missing, is one glyph for each code point in
// reading order, which is all that Latin, Greek, Cyrillic and the CJK scripts need.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/drawing/src/FontFace.h"

// One glyph as drawn, left to right: its face and index, its pen position from the
// text's start and its offset from there (26.6, y up), its advance, and the code
// point it stands for (the first of its cluster).
struct PlacedGlyph {
  Face* face;
  FT_UInt index;
  FT_Pos x, y, advance;
  size_t point;
};

// The glyphs of a text whose code points are drawn from `faces`, one for each.
std::vector<PlacedGlyph> PlaceGlyphs(const std::vector<char32_t>& points,
                                     const std::vector<Face*>& faces);
// Whether a text holds a character that only shaping or the bidirectional order
// draws as its readers read it.
bool NeedsShaping(const std::vector<char32_t>& points);
