// Fonts from a LOGFONT, text measuring and single-line DrawTextW.
// A font is only its description; the face is found through fontconfig (an empty
// face name is the system's sans-serif, a weight of 600 or more the bold face),
// which is loaded only when the font-file cache does not remember the face, and
// opened with FreeType at a size that is the pixel em, so a height of -h is size h
// and a positive height (the cell: ascent plus descent) is scaled down to the em
// that gives it. A height of 0 is the default, a 12-pixel em at 96 DPI scaled to the
// screen's DPI (24 at 192). Sizes are held to 1..MaxFontSize pixels. Glyphs are
// blended in the text colour by their coverage; with OPAQUE the text's cell box is
// first filled with the background colour.
//
// A run is laid out left to right, one glyph for each code point at the hinted
// advances (a character the face lacks from a fallback face, FontFallback.h; a
// text that needs shaping as TextShaping.h lays it out), each glyph's bitmap at the
// whole pixel its pen position falls in. The run's box reaches from the leftmost ink (or the pen's
// start) to the rightmost ink (or the pen's end), and is at least the face's cell tall.
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/core/src/DeviceState.h"
#include "platform/core/src/OwnFiles.h"
#include "platform/core/src/RuntimeLibrary.h"
#include "platform/core/src/StderrLine.h"
#include "platform/DeviceConfig.h"
#include "platform/drawing/src/FontCache.h"
#include "platform/drawing/src/FontFace.h"
#include "platform/drawing/src/FontFallback.h"
#include "platform/drawing/src/FontFileCache.h"
#include "platform/drawing/src/FreeType.h"
#include "platform/drawing/src/GdiObjects.h"
#include "platform/drawing/src/GdiRegistry.h"
#include "platform/drawing/src/GlyphCache.h"
#include "platform/drawing/src/TextShaping.h"
#include "platform/Gdi.h"
#include "platform/Utf8.h"

namespace {

// FreeType's read of a face file; a count of 0 is a seek, and its non-zero result
// an error.
unsigned long ReadFace(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                       unsigned long count) {
  if (count == 0) return offset > stream->size ? 1 : 0;
  unsigned long done = 0;
  while (done < count) {
    ssize_t got =
        pread(int(stream->descriptor.value), buffer + done, count - done, off_t(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += (unsigned long)got;
  }
  return done;
}

}  // namespace

struct FontObject {
  GdiKind kind = GdiKind::Font;
  LOGFONTW logfont{};
  bool stock = false;
  // The face last resolved for this font; valid while `generation` matches the
  // cache's and, for the default height, the screen's DPI is still `dpi`.
  Face* face = nullptr;
  uint64_t generation = 0;
  int dpi = 0;
};

namespace {

constexpr int MaxFontSize = 512;
// Face files tried for one font before its texts go blank: a few broken ones are
// passed over, but a FreeType that takes none is not walked through every font.
constexpr int MaxFaceFileTries = 4;
constexpr int DefaultEmAt96Dpi = 12;
// Extents are held to this, so that sums of them stay in range.
constexpr int64_t MaxExtent = INT32_MAX / 2;

// The fontconfig calls of the face search, from the library loaded at the first
// search the font-file cache cannot answer; a normal start never maps it.
struct Fontconfig {
  decltype(&FcInit) init;
  decltype(&FcWeightFromOpenType) weightFromOpenType;
  decltype(&FcPatternCreate) patternCreate;
  decltype(&FcPatternDestroy) patternDestroy;
  decltype(&FcPatternAddString) patternAddString;
  decltype(&FcPatternAddInteger) patternAddInteger;
  decltype(&FcPatternAddBool) patternAddBool;
  decltype(&FcPatternGetString) patternGetString;
  decltype(&FcPatternGetInteger) patternGetInteger;
  decltype(&FcConfigSubstitute) configSubstitute;
  decltype(&FcDefaultSubstitute) defaultSubstitute;
  decltype(&FcFontMatch) fontMatch;
  decltype(&FcFontSort) fontSort;
  decltype(&FcFontSetDestroy) fontSetDestroy;
  decltype(&FcCharSetCreate) charSetCreate;
  decltype(&FcCharSetAddChar) charSetAddChar;
  decltype(&FcCharSetDestroy) charSetDestroy;
  decltype(&FcPatternAddCharSet) patternAddCharSet;
};

const Fontconfig* LoadFontconfig() {
  static const Fontconfig* loaded = []() -> const Fontconfig* {
    static const RuntimeLibrary library("libfontconfig.so.1", RuntimeLibrary::Load::Now,
                                        RuntimeLibrary::Keep::ForTheProcess);
    static Fontconfig fc;
    const bool complete = library.Find(fc.init, "FcInit") &&
                          library.Find(fc.weightFromOpenType, "FcWeightFromOpenType") &&
                          library.Find(fc.patternCreate, "FcPatternCreate") &&
                          library.Find(fc.patternDestroy, "FcPatternDestroy") &&
                          library.Find(fc.patternAddString, "FcPatternAddString") &&
                          library.Find(fc.patternAddInteger, "FcPatternAddInteger") &&
                          library.Find(fc.patternAddBool, "FcPatternAddBool") &&
                          library.Find(fc.patternGetString, "FcPatternGetString") &&
                          library.Find(fc.patternGetInteger, "FcPatternGetInteger") &&
                          library.Find(fc.configSubstitute, "FcConfigSubstitute") &&
                          library.Find(fc.defaultSubstitute, "FcDefaultSubstitute") &&
                          library.Find(fc.fontMatch, "FcFontMatch") &&
                          library.Find(fc.fontSort, "FcFontSort") &&
                          library.Find(fc.fontSetDestroy, "FcFontSetDestroy") &&
                          library.Find(fc.charSetCreate, "FcCharSetCreate") &&
                          library.Find(fc.charSetAddChar, "FcCharSetAddChar") &&
                          library.Find(fc.charSetDestroy, "FcCharSetDestroy") &&
                          library.Find(fc.patternAddCharSet, "FcPatternAddCharSet");
    return complete ? &fc : nullptr;
  }();
  return loaded;
}

struct Cache {
  bool fontconfigStarted = false;
  FT_Library freetype = nullptr;
  uint64_t generation = 1;
  std::map<std::tuple<std::string, int, int>, FaceChoice> files;  // family, weight, italic
  std::map<std::tuple<std::string, int, int>, std::unique_ptr<Face>> faces;  // path, index, size
  std::set<std::string> broken;  // face files that did not open as fonts in this run
};

Cache& TheCache() {
  static Cache* cache = new Cache;
  return *cache;
}

FontObject* StockFont() {
  static FontObject* font = [] {
    auto* f = new FontObject;
    f->stock = true;
    RegisterGdiObject(f, GdiKind::Font);
    return f;
  }();
  return font;
}

bool IsLiveFont(HFONT font) { return IsLiveGdiObject(font, GdiKind::Font); }

std::string FamilyOf(const LOGFONTW& lf) {
  size_t length = 0;
  while (length < LF_FACESIZE && lf.lfFaceName[length]) ++length;
  std::string family = ToUtf8(std::u16string_view(lf.lfFaceName, length));
  for (char& c : family)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return family.empty() ? "sans-serif" : family;
}

}  // namespace

FaceKey KeyOf(const LOGFONTW& lf) {
  // The OpenType weight fontconfig is asked for: regular by default, bold from 600.
  int weight = lf.lfWeight >= 600 ? 700 : lf.lfWeight <= 0 ? 400 : std::min<int>(lf.lfWeight, 1000);
  return std::make_tuple(FamilyOf(lf), weight, lf.lfItalic ? 1 : 0);
}

std::string RequestOf(const FaceKey& key) {
  const auto& [family, weight, italic] = key;
  return family + "/" + std::to_string(weight) + "/" + std::to_string(italic);
}

namespace {

FaceChoice FileOf(const Fontconfig& fc, FcPattern* font) {
  FcChar8* file = nullptr;
  int index = 0;
  FaceChoice found;
  if (fc.patternGetString(font, FC_FILE, 0, &file) == FcResultMatch && file) {
    found.path = reinterpret_cast<const char*>(file);
    if (fc.patternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) found.index = index;
  }
  return found;
}

// The best face file for the pattern that has not failed to open in this run.
FaceChoice BestUnbroken(const Fontconfig& fc, FcPattern* pattern) {
  const std::set<std::string>& broken = TheCache().broken;
  FcResult result = FcResultNoMatch;
  FaceChoice found;
  if (FcPattern* match = fc.fontMatch(nullptr, pattern, &result)) {
    found = FileOf(fc, match);
    fc.patternDestroy(match);
  }
  if (!broken.count(found.path)) return found;
  // The next choices, best first.
  FcFontSet* set = fc.fontSort(nullptr, pattern, FcTrue, nullptr, &result);
  found = FaceChoice{};
  for (int i = 0; set && i < set->nfont && found.path.empty(); ++i) {
    found = FileOf(fc, set->fonts[i]);
    if (broken.count(found.path)) found = FaceChoice{};
  }
  if (set) fc.fontSetDestroy(set);
  return found;
}

}  // namespace

FaceChoice MatchFaceFile(const FaceKey& key, const std::vector<char32_t>& charset) {
  Cache& cache = TheCache();
  const auto& [family, weight, italic] = key;
  const Fontconfig* fc = LoadFontconfig();
  if (!fc) return {};
  if (!cache.fontconfigStarted) {
    if (!fc->init()) return {};
    // Started once for the process and never finished: other libraries in it use
    // the same configuration (the title bar SDL draws on Wayland does), and FcFini
    // while they hold its caches aborts the program.
    cache.fontconfigStarted = true;
  }
  FcPattern* pattern = fc->patternCreate();
  if (!pattern) return {};
  fc->patternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  fc->patternAddInteger(pattern, FC_WEIGHT, fc->weightFromOpenType(weight));
  fc->patternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  fc->patternAddBool(pattern, FC_SCALABLE, FcTrue);
  if (!charset.empty()) {
    if (FcCharSet* wanted = fc->charSetCreate()) {
      for (char32_t c : charset) fc->charSetAddChar(wanted, FcChar32(c));
      fc->patternAddCharSet(pattern, FC_CHARSET, wanted);  // the pattern keeps a copy
      fc->charSetDestroy(wanted);
    }
  }
  fc->configSubstitute(nullptr, pattern, FcMatchPattern);
  fc->defaultSubstitute(pattern);
  FaceChoice found = BestUnbroken(*fc, pattern);
  fc->patternDestroy(pattern);
  return found;
}

namespace {

const FaceChoice* FindFaceFile(const LOGFONTW& lf) {
  Cache& cache = TheCache();
  const FaceKey key = KeyOf(lf);
  if (auto it = cache.files.find(key); it != cache.files.end()) return &it->second;
  const std::string request = RequestOf(key);
  if (FaceChoice remembered;
      RecallFaceChoice(request, &remembered) && !cache.broken.count(remembered.path))
    return &cache.files.emplace(key, remembered).first->second;
  FaceChoice found = MatchFaceFile(key, {});
  if (found.path.empty()) return nullptr;
  RememberFaceChoice(request, found);
  return &cache.files.emplace(key, found).first->second;
}

// A face file that does not open as a font (cut, replaced, unreadable) is said once
// and passed over for the rest of the run: the next choice takes its place, in the
// font-file cache too.
void PassOver(const LOGFONTW& lf, const FaceChoice& file) {
  Cache& cache = TheCache();
  if (cache.broken.insert(file.path).second)
    SayOnStderr(DeviceConfiguration().names.program,
                "the font file %s does not open as a font; using the next one\n",
                file.path.c_str());
  cache.files.erase(KeyOf(lf));
}

constexpr FT_Pos Floor(FT_Pos value) { return value & -64; }
constexpr FT_Pos Ceil(FT_Pos value) { return Floor(value + 63); }

// The file's face in FreeType at the face's size, with its metrics; false when the
// library, the file or the face cannot be had.
bool OpenFreeTypeFace(Face& face) {
  Cache& cache = TheCache();
  const FreeTypeCalls* ft = FreeType();
  if (!ft) return false;
  if (!cache.freetype && ft->init(&cache.freetype) != 0) {
    cache.freetype = nullptr;
    return false;
  }
  struct stat st {};
  face.fd = OpenRegularFile(face.file.path, &st);
  if (face.fd < 0) return false;
  face.stream.size = (unsigned long)st.st_size;
  face.stream.descriptor.value = face.fd;
  face.stream.read = ReadFace;
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = &face.stream;
  FT_Face opened = nullptr;
  if (ft->openFace(cache.freetype, &args, face.file.index, &opened) != 0) return false;
  face.ft = opened;
  const int size = face.size;
  if (FT_IS_SCALABLE(opened)) {
    if (ft->setCharSize(opened, 0, FT_F26Dot6(size) * 64, 0, 0) != 0) return false;
    const FT_Fixed scale = opened->size->metrics.y_scale;
    face.ascent = int(Ceil(ft->mulFix(opened->ascender, scale)) / 64);
    face.height = int(Ceil(ft->mulFix(opened->ascender - opened->descender, scale)) / 64);
  } else {
    // A bitmap face: the strike nearest the size.
    if (opened->num_fixed_sizes <= 0) return false;
    int best = 0;
    for (int i = 1; i < opened->num_fixed_sizes; ++i)
      if (std::abs(opened->available_sizes[i].height - size) <
          std::abs(opened->available_sizes[best].height - size))
        best = i;
    if (ft->selectSize(opened, best) != 0) return false;
    face.ascent = int(Ceil(opened->size->metrics.ascender) / 64);
    face.height = int(Ceil(opened->size->metrics.height) / 64);
  }
  return true;
}

// A face the glyph cache remembers opens without FreeType; any other is read now.
Face* OpenFace(const FaceChoice& file, int size) {
  Cache& cache = TheCache();
  auto key = std::make_tuple(file.path, file.index, size);
  if (auto it = cache.faces.find(key); it != cache.faces.end()) return it->second.get();
  auto face = std::make_unique<Face>();
  face->file = file;
  face->size = size;
  if (!RecallGlyphs(*face)) {
    if (!OpenFreeTypeFace(*face)) return nullptr;
    face->learnt = true;
  }
  return cache.faces.emplace(key, std::move(face)).first->second.get();
}

}  // namespace

bool ReadFaceFile(Face& face) { return face.ft || OpenFreeTypeFace(face); }

FT_UInt IndexOf(Face& face, char32_t c) {
  if (auto it = face.indexes.find(c); it != face.indexes.end()) return it->second;
  if (!ReadFaceFile(face)) return 0;
  const FT_UInt index = FreeType()->charIndex(face.ft, FT_ULong(c));
  face.indexes.emplace(c, index);
  face.learnt = true;
  return index;
}

const Glyph& GlyphOf(Face& face, FT_UInt index) {
  if (auto it = face.glyphs.find(index); it != face.glyphs.end()) return it->second;
  if (!ReadFaceFile(face)) {
    static const Glyph none;
    return none;
  }
  Glyph& glyph = face.glyphs[index];
  face.learnt = true;
  const FreeTypeCalls& ft = *FreeType();
  FT_GlyphSlot slot = face.ft->glyph;
  if (ft.loadGlyph(face.ft, index, FT_LOAD_DEFAULT) != 0 ||
      ft.renderGlyph(slot, FT_RENDER_MODE_NORMAL) != 0)
    return glyph;
  glyph.advance = slot->advance.x;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
    return glyph;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = int(bitmap.width);
  glyph.rows = int(bitmap.rows);
  glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.rows));
  for (int y = 0; y < glyph.rows; ++y) {
    const uint8_t* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
    uint8_t* out = glyph.coverage.data() + size_t(y) * size_t(glyph.width);
    for (int x = 0; x < glyph.width; ++x)
      out[x] = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY ? row[x]
               : (row[x / 8] >> (7 - x % 8)) & 1       ? 255
                                                       : 0;
  }
  return glyph;
}

namespace {

int DefaultFontSize(int dpi) { return (DefaultEmAt96Dpi * dpi + 48) / 96; }

}  // namespace

Face* OpenSizedFace(const FaceChoice& file, LONG height, int dpi) {
  int64_t size = height < 0 ? -int64_t(height) : height > 0 ? height : DefaultFontSize(dpi);
  size = std::clamp<int64_t>(size, 1, MaxFontSize);
  Face* face = OpenFace(file, int(size));
  if (face && height > 0) {
    // A positive height is the cell; the em that gives that cell is smaller.
    int cell = face->height;
    if (cell > size) {
      int64_t em = std::clamp<int64_t>(size * size / cell, 1, MaxFontSize);
      face = OpenFace(file, int(em));
      // Rounding inside the face can still give a cell a pixel too tall.
      while (face && em > 1 && face->height > size) face = OpenFace(file, int(--em));
    }
  }
  return face;
}

namespace {

Face* FaceOf(FontObject& font) {
  Cache& cache = TheCache();
  const LONG height = font.logfont.lfHeight;
  int dpi = height == 0 ? CurrentScreen().dpi : 0;
  if (font.face && font.generation == cache.generation && font.dpi == dpi) return font.face;
  Face* face = nullptr;
  for (int tries = 0; !face && tries < MaxFaceFileTries; ++tries) {
    const FaceChoice* file = FindFaceFile(font.logfont);
    if (!file) return nullptr;
    face = OpenSizedFace(*file, height, dpi);
    if (!face && !cache.freetype) return nullptr;  // FreeType itself did not start
    if (!face) PassOver(font.logfont, *file);
  }
  font.face = face;
  font.generation = cache.generation;
  font.dpi = dpi;
  return face;
}

FontObject& FontOf(const DcObject& dc) { return IsLiveFont(dc.font) ? *dc.font : *StockFont(); }

// A text as code points, one for each UTF-16 unit or pair. A lone surrogate or a
// NUL becomes U+FFFD, so nothing is dropped or cut short.
struct CodePoints {
  std::vector<char32_t> points;
  std::vector<uint8_t> units;  // UTF-16 units of each point (1 or 2)
};

CodePoints Convert(const char16_t* text, size_t count) {
  CodePoints out;
  out.points.reserve(count);
  out.units.reserve(count);
  const std::u16string_view view(text, count);
  for (size_t i = 0, units = 1; i < count; i += units) {
    char32_t c = CodePointAt(view, i, &units);
    if (c == 0) c = 0xFFFD;  // a NUL is measured and drawn as a character
    out.points.push_back(c);
    out.units.push_back(uint8_t(units));
  }
  return out;
}

// A run laid out: each glyph with the pixel its bitmap starts at, from the pen's
// start; the pen's position after each code point; the run's box.
struct Layout {
  struct Placed {
    const Glyph* glyph;
    int64_t x, y;
  };
  std::vector<Placed> glyphs;
  std::vector<int64_t> ends;  // pixels, the pen after each code point
  int64_t left = 0, top = 0;  // the box from the pen's start at the cell's top
  int64_t width = 0, height = 0;
};

Layout LayOut(const FontObject& font, Face& face, const std::vector<char32_t>& points,
              bool placeGlyphs) {
  Layout layout;
  layout.ends.assign(points.size(), 0);
  if (placeGlyphs) layout.glyphs.reserve(points.size());
  int64_t pen = 0;  // 26.6
  int64_t right = 0, bottom = face.height;
  const std::vector<Face*> faces = FacesForText(face, font.logfont, font.dpi, points);
  for (const PlacedGlyph& placed : PlaceGlyphs(points, faces)) {
    const Glyph& glyph = GlyphOf(*placed.face, placed.index);
    const int64_t x = Floor(placed.x) / 64 + glyph.left,
                  y = face.ascent - Floor(placed.y + 32) / 64 - glyph.top;
    if (glyph.width > 0 && glyph.rows > 0) {
      layout.left = std::min(layout.left, x);
      right = std::max(right, x + glyph.width);
      layout.top = std::min(layout.top, y);
      bottom = std::max(bottom, y + glyph.rows);
      if (placeGlyphs) layout.glyphs.push_back({&glyph, x, y});
    }
    pen += placed.advance;
    layout.ends[placed.point] += placed.advance;
  }
  // The pen after each code point in reading order, whatever order they are drawn in.
  for (int64_t sum = 0; int64_t & end : layout.ends) end = (sum += end) / 64;
  right = std::max(right, Floor(FT_Pos(pen)) / 64);
  layout.width = std::min(right - layout.left, MaxExtent);
  layout.height = bottom - layout.top;
  return layout;
}

size_t Length(LPCWSTR text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

inline uint8_t Mix(uint8_t ink, uint8_t under, uint32_t alpha) {
  uint32_t t = uint32_t(ink) * alpha + uint32_t(under) * (255 - alpha) + 128;
  return uint8_t((t + (t >> 8)) >> 8);
}

void FillBox(BitmapObject& b, const RECT& r, COLORREF color) {
  const int bpp = b.bitsPerPixel / 8;
  for (int y = r.top; y < r.bottom; ++y) {
    uint8_t* p = b.bits + ptrdiff_t(y) * b.stride + ptrdiff_t(r.left) * bpp;
    for (int x = r.left; x < r.right; ++x, p += bpp) {
      p[0] = GetBValue(color);
      p[1] = GetGValue(color);
      p[2] = GetRValue(color);
      if (bpp == 4) p[3] = 0;
    }
  }
}

// The coverage of a run's glyphs over an area of the target: where glyphs overlap,
// their coverages are or-ed, as a run is drawn in one piece.
struct Coverage {
  RECT area;
  std::vector<uint8_t> values;  // rows of the area's width
};

void AddGlyph(Coverage& run, const Glyph& glyph, int64_t x, int64_t y) {
  const RECT& a = run.area;
  int64_t x0 = std::max<int64_t>(x, a.left), x1 = std::min<int64_t>(x + glyph.width, a.right);
  int64_t y0 = std::max<int64_t>(y, a.top), y1 = std::min<int64_t>(y + glyph.rows, a.bottom);
  for (int64_t ty = y0; ty < y1; ++ty) {
    const uint8_t* src = glyph.coverage.data() + (ty - y) * glyph.width + (x0 - x);
    uint8_t* dst = run.values.data() + (ty - a.top) * (a.right - a.left) + (x0 - a.left);
    for (int64_t tx = x0; tx < x1; ++tx) *dst++ |= *src++;
  }
}

// Blends a run's coverage into the target in the text colour, inside a part of the
// clip.
void BlendCoverage(BitmapObject& b, const Coverage& run, const RECT& part, COLORREF color) {
  const uint8_t red = GetRValue(color), green = GetGValue(color), blue = GetBValue(color);
  const int bpp = b.bitsPerPixel / 8;
  const RECT area = Intersect(run.area, part);
  const LONG runWidth = run.area.right - run.area.left;
  for (int y = area.top; y < area.bottom; ++y) {
    uint8_t* p = b.bits + ptrdiff_t(y) * b.stride + ptrdiff_t(area.left) * bpp;
    const uint8_t* src =
        run.values.data() + ptrdiff_t(y - run.area.top) * runWidth + (area.left - run.area.left);
    for (int x = area.left; x < area.right; ++x, ++src, p += bpp) {
      uint32_t alpha = *src;
      if (alpha == 0) continue;
      if (alpha == 255) {
        p[0] = blue;
        p[1] = green;
        p[2] = red;
      } else {
        p[0] = Mix(blue, p[0], alpha);
        p[1] = Mix(green, p[1], alpha);
        p[2] = Mix(red, p[2], alpha);
      }
    }
  }
}

}  // namespace

// A face that was read this run is remembered with every digit and the characters
// around numbers too: the clock and the display draw any of them next, and the next
// start then needs no FreeType for a new minute or a new entry.
void RememberFontGlyphs() {
  static constexpr char16_t NumberCharacters[] = u"0123456789.,:-+e";
  std::vector<const Face*> faces;
  bool learnt = false;
  for (const auto& [key, face] : TheCache().faces) {
    if (face->ft)
      for (char16_t c : NumberCharacters)
        if (c) GlyphOf(*face, IndexOf(*face, c));
    faces.push_back(face.get());
    learnt = learnt || face->learnt;
  }
  if (learnt) RememberGlyphs(faces);
}

void FontCacheClear() {
  ForgetFaceChoices();
  ForgetRememberedGlyphs();
  ForgetFallbackFaces();
  Cache& cache = TheCache();
  cache.faces.clear();
  cache.files.clear();
  cache.broken.clear();
  ++cache.generation;
  if (cache.freetype) {
    FreeType()->done(cache.freetype);
    cache.freetype = nullptr;
  }
}

HFONT CreateFontIndirectW(const LOGFONTW* logfont) {
  if (!logfont) return nullptr;
  auto* font = new (std::nothrow) FontObject;
  if (!font) return nullptr;
  font->logfont = *logfont;
  RegisterGdiObject(font, GdiKind::Font);
  return font;
}

HFONT SelectObject(HDC dc, HFONT font) {
  if (!IsLiveDc(dc) || !IsLiveFont(font)) return nullptr;
  HFONT previous = IsLiveFont(dc->font) ? dc->font : StockFont();
  dc->font = font;
  return previous;
}

BOOL DeleteObject(HFONT font) {
  if (!IsLiveFont(font)) return FALSE;
  if (font->stock) return TRUE;
  if (IsSelectedInAnyDc(font)) return FALSE;
  UnregisterGdiObject(font);
  font->kind = GdiKind::Dead;
  delete font;
  return TRUE;
}

BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, int* fit,
                           int* partialExtents, SIZE* size) {
  if (size) *size = SIZE{0, 0};
  if (fit) *fit = 0;
  if (!IsLiveDc(dc) || count < 0 || (!text && count > 0)) return FALSE;
  FontObject& font = FontOf(*dc);
  Face* face = FaceOf(font);
  if (!face) return FALSE;
  CodePoints points = Convert(text, size_t(count));
  Layout layout = LayOut(font, *face, points.points, false);
  if (fit || partialExtents) {
    int units = 0;
    for (size_t i = 0; i < layout.ends.size(); ++i) {
      if (fit && layout.ends[i] > maxExtent) break;
      for (int u = 0; u < points.units[i]; ++u) {
        if (partialExtents) partialExtents[units] = int(std::min(layout.ends[i], MaxExtent));
        ++units;
      }
    }
    if (fit) *fit = units;
  }
  if (size) *size = SIZE{LONG(layout.width), LONG(layout.height)};
  return TRUE;
}

int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format) {
  if (!IsLiveDc(dc) || !rect || !text || count < -1) return 0;
  size_t length = count == -1 ? Length(text) : size_t(count);
  FontObject& font = FontOf(*dc);
  Face* face = FaceOf(font);
  if (!face) return 0;
  CodePoints points = Convert(text, length);
  const bool drawn = dc->target && length > 0;
  Layout layout = LayOut(font, *face, points.points, drawn);
  const int64_t width = layout.width;
  const int height = int(layout.height);

  // Where the run's cell box lies in context coordinates.
  int64_t boxWidth = int64_t(rect->right) - rect->left,
          boxHeight = int64_t(rect->bottom) - rect->top;
  int64_t x = rect->left, y = rect->top;
  if (format & DT_RIGHT)
    x = int64_t(rect->right) - width;
  else if (format & DT_CENTER)
    x = rect->left + (boxWidth - width) / 2;
  if (format & DT_VCENTER) y = rect->top + (boxHeight - height) / 2;

  if (!drawn) return height;
  BitmapObject& target = *dc->target;
  // The clip, cut to the rectangle in target coordinates.
  auto targetLong = [](int64_t v) { return LONG(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  RectRegion clipped = EffectiveClip(*dc);
  clipped.IntersectWith(RECT{targetLong(int64_t(rect->left) + dc->origin.x),
                             targetLong(int64_t(rect->top) + dc->origin.y),
                             targetLong(int64_t(rect->right) + dc->origin.x),
                             targetLong(int64_t(rect->bottom) + dc->origin.y)});
  if (clipped.Empty()) return height;
  const RECT clip = clipped.Bounds();
  x += dc->origin.x;
  y += dc->origin.y;

  if (dc->bkMode == OPAQUE) {
    const RECT box{targetLong(x), targetLong(y), targetLong(x + width), targetLong(y + height)};
    for (const RECT& part : clipped) FillBox(target, Intersect(box, part), dc->bkColor);
  }

  // The glyphs over the part of the run's box inside the clip's bounds.
  Coverage run;
  run.area.left = LONG(std::clamp<int64_t>(x, clip.left, clip.right));
  run.area.right = LONG(std::clamp<int64_t>(x + width, clip.left, clip.right));
  run.area.top = LONG(std::clamp<int64_t>(y, clip.top, clip.bottom));
  run.area.bottom = LONG(std::clamp<int64_t>(y + height, clip.top, clip.bottom));
  if (run.area.left >= run.area.right || run.area.top >= run.area.bottom) return height;
  run.values.assign(size_t(run.area.right - run.area.left) * size_t(run.area.bottom - run.area.top),
                    0);
  for (const Layout::Placed& placed : layout.glyphs)
    AddGlyph(run, *placed.glyph, x + placed.x - layout.left, y + placed.y - layout.top);
  for (const RECT& part : clipped) BlendCoverage(target, run, part, dc->textColor);
  return height;
}
