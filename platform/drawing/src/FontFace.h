// The open faces behind the fonts, shared by the text layout, the glyph fallback and
// the shaping of joined and right-to-left scripts. Font.cpp owns the faces (one per
// file and size, kept for the run); the others only borrow them.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/drawing/src/FontFileCache.h"
#include "platform/drawing/src/FreeType.h"
#include "platform/Gdi.h"

// A glyph as rendered at its face's size: its coverage bitmap and where that lies
// from the pen on the baseline.
struct Glyph {
  int left = 0, top = 0, width = 0, rows = 0;
  FT_Pos advance = 0;  // 26.6, as the hinter left it
  std::vector<uint8_t> coverage;
};

// A face of a file at one pixel size, its glyphs rendered at first use. What the
// glyph cache remembers of it (the metrics, characters' glyph indexes, glyphs) needs
// no FreeType; the file is read at the first thing it does not know (`learnt` is
// then set), through `stream`, only the tables and glyphs FreeType needs, rather than
// mapping all of it. `shaper` is the shaping library's font over it, made at the
// face's first shaped text.
struct Face {
  FaceChoice file;
  int size = 0;
  FT_Face ft = nullptr;  // null until the file is read
  int fd = -1;
  FT_StreamRec stream{};
  int ascent = 0;  // pixels above the baseline
  int height = 0;  // the cell: ascent and descent
  std::unordered_map<char32_t, FT_UInt> indexes;
  std::unordered_map<FT_UInt, Glyph> glyphs;
  bool learnt = false;  // holds what the glyph cache does not
  void* shaper = nullptr;
  void (*dropShaper)(void*) = nullptr;

  ~Face() {
    if (dropShaper) dropShaper(shaper);
    if (ft) FreeType()->doneFace(ft);
    if (fd >= 0) close(fd);
  }
};

// What a font asks fontconfig for: family (lower case), OpenType weight, italic.
using FaceKey = std::tuple<std::string, int, int>;

FaceKey KeyOf(const LOGFONTW& lf);
// The key as the font-file cache names it: "sans-serif/700/0".
std::string RequestOf(const FaceKey& key);
// fontconfig's best face file for the key that has every character of `charset`
// (none: any), passing over files that did not open in this run; empty when
// fontconfig is missing or has no such face.
FaceChoice MatchFaceFile(const FaceKey& key, const std::vector<char32_t>& charset);
// The face of a file at the size a font's height gives (the rules atop Font.cpp);
// null when the file does not open as a font.
Face* OpenSizedFace(const FaceChoice& file, LONG height, int dpi);
// The face's file read by FreeType, at the first need; false when it cannot be.
bool ReadFaceFile(Face& face);
// The glyph index of a character in the face, 0 where it has none.
FT_UInt IndexOf(Face& face, char32_t c);
// The glyph of an index (the face's missing-glyph box for 0); a glyph FreeType
// cannot render is an empty one with no advance.
const Glyph& GlyphOf(Face& face, FT_UInt index);
