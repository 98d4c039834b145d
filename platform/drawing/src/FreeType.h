// FreeType's calls, from the library opened at the first face that must be read:
// a start whose faces the glyph cache remembers (platform/drawing/src/GlyphCache.h)
// never maps FreeType, nor the libpng, zlib and brotli it links.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

struct FreeTypeCalls {
  decltype(&FT_Init_FreeType) init = nullptr;
  decltype(&FT_Done_FreeType) done = nullptr;
  decltype(&FT_Open_Face) openFace = nullptr;
  decltype(&FT_Done_Face) doneFace = nullptr;
  decltype(&FT_Set_Char_Size) setCharSize = nullptr;
  decltype(&FT_Select_Size) selectSize = nullptr;
  decltype(&FT_Get_Char_Index) charIndex = nullptr;
  decltype(&FT_Load_Glyph) loadGlyph = nullptr;
  decltype(&FT_Render_Glyph) renderGlyph = nullptr;
  decltype(&FT_MulFix) mulFix = nullptr;
};

// The calls, or null when the library or one of them is missing. Loaded once and
// kept for the process.
const FreeTypeCalls* FreeType();
