// Glyphs from the desktop's other fonts: a character the font's face lacks is drawn
// from the face fontconfig gives for it, asked with the font's family, weight and
// slant and opened by the same size rules. Fallback faces are remembered per
// character in the font-file cache, as the font's own face is.
#pragma once

#include <vector>

#include "platform/drawing/src/FontFace.h"

// The face each code point is drawn from: `face` wherever it has the character,
// and again (its missing-glyph box) where no font has it.
std::vector<Face*> FacesForText(Face& face, const LOGFONTW& lf, int dpi,
                                const std::vector<char32_t>& points);
// Forgets the fallback faces found in this run (the font cache was cleared).
void ForgetFallbackFaces();
