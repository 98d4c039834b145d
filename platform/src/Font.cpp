// Fonts from a LOGFONT, text measuring and single-line DrawTextW.
// A font is only its description; the face is found through fontconfig (an empty
// face name is the system's sans-serif, a weight of 600 or more the bold face) and
// opened with SDL_ttf, whose size is the pixel em, so a height of -h is size h and
// a positive height (the cell: ascent plus descent) is scaled down to the em that
// gives it. A height of 0 is the default, a 12-pixel em at 96 DPI scaled to the
// screen's DPI (24 at 192). Sizes are held to 1..MaxFontSize pixels. Glyphs are
// blended in the text colour by their coverage; with OPAQUE the text's cell box is
// first filled with the background colour.
#include <fontconfig/fontconfig.h>
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Gdi.h"
#include "platform/src/DeviceState.h"
#include "platform/src/FontCache.h"
#include "platform/src/FontFileCache.h"
#include "platform/src/GdiObjects.h"
#include "platform/src/GdiRegistry.h"
#include "platform/Utf8.h"

struct FontObject {
  GdiKind kind = GdiKind::Font;
  LOGFONTW logfont{};
  bool stock = false;
  // The face last resolved for this font; valid while `generation` matches the
  // cache's and, for the default height, the screen's DPI is still `dpi`.
  TTF_Font* face = nullptr;
  uint64_t generation = 0;
  int dpi = 0;
};

namespace {

constexpr int MaxFontSize = 512;
constexpr int DefaultEmAt96Dpi = 12;
// Wider runs are rendered only where they can be seen, so a very long text never
// makes a huge glyph surface.
constexpr int MaxRenderWidth = 4096;

struct FaceFile {
  std::string path;
  int index = 0;
};

struct Cache {
  bool fontconfigStarted = false;
  bool ttfStarted = false;
  uint64_t generation = 1;
  std::map<std::tuple<std::string, int, int>, FaceFile> files;   // family, weight, slant
  std::map<std::tuple<std::string, int, int>, TTF_Font*> faces;  // path, index, size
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

const FaceFile* FindFaceFile(const LOGFONTW& lf) {
  Cache& cache = TheCache();
  int weight = lf.lfWeight >= 600 ? FC_WEIGHT_BOLD
               : lf.lfWeight <= 0 ? FC_WEIGHT_REGULAR
                                  : FcWeightFromOpenType(std::min<int>(lf.lfWeight, 1000));
  int slant = lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN;
  auto key = std::make_tuple(FamilyOf(lf), weight, slant);
  if (auto it = cache.files.find(key); it != cache.files.end()) return &it->second;
  const std::string request =
      std::get<0>(key) + "/" + std::to_string(weight) + "/" + std::to_string(slant);
  if (FaceChoice remembered; RecallFaceChoice(request, &remembered))
    return &cache.files.emplace(key, FaceFile{remembered.path, remembered.index}).first->second;

  if (!cache.fontconfigStarted) {
    if (!FcInit()) return nullptr;
    cache.fontconfigStarted = true;
    // A process that never stops its device still hands fontconfig's memory back.
    static const bool atExit = std::atexit(FontCacheClear) == 0;
    (void)atExit;
  }
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return nullptr;
  FcPatternAddString(pattern, FC_FAMILY,
                     reinterpret_cast<const FcChar8*>(std::get<0>(key).c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, weight);
  FcPatternAddInteger(pattern, FC_SLANT, slant);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return nullptr;
  FcChar8* file = nullptr;
  int index = 0;
  FaceFile found;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
    found.path = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) found.index = index;
  }
  FcPatternDestroy(match);
  if (found.path.empty()) return nullptr;
  RememberFaceChoice(request, FaceChoice{found.path, found.index});
  return &cache.files.emplace(key, found).first->second;
}

TTF_Font* OpenFace(const FaceFile& file, int size) {
  Cache& cache = TheCache();
  auto key = std::make_tuple(file.path, file.index, size);
  if (auto it = cache.faces.find(key); it != cache.faces.end()) return it->second;
  if (!cache.ttfStarted) {
    if (TTF_Init() != 0) return nullptr;
    cache.ttfStarted = true;
  }
  TTF_Font* face = TTF_OpenFontIndex(file.path.c_str(), size, file.index);
  if (face) cache.faces.emplace(key, face);
  return face;
}

int DefaultFontSize(int dpi) { return (DefaultEmAt96Dpi * dpi + 48) / 96; }

TTF_Font* FaceOf(FontObject& font) {
  Cache& cache = TheCache();
  const LONG height = font.logfont.lfHeight;
  int dpi = height == 0 ? CurrentScreen().dpi : 0;
  if (font.face && font.generation == cache.generation && font.dpi == dpi) return font.face;
  const FaceFile* file = FindFaceFile(font.logfont);
  if (!file) return nullptr;
  int64_t size = height < 0 ? -int64_t(height) : height > 0 ? height : DefaultFontSize(dpi);
  size = std::clamp<int64_t>(size, 1, MaxFontSize);
  TTF_Font* face = OpenFace(*file, int(size));
  if (face && height > 0) {
    // A positive height is the cell; the em that gives that cell is smaller.
    int cell = TTF_FontHeight(face);
    if (cell > size) {
      int64_t em = std::clamp<int64_t>(size * size / cell, 1, MaxFontSize);
      face = OpenFace(*file, int(em));
      // Rounding inside the face can still give a cell a pixel too tall.
      while (face && em > 1 && TTF_FontHeight(face) > size) face = OpenFace(*file, int(--em));
    }
  }
  font.face = face;
  font.generation = cache.generation;
  font.dpi = dpi;
  return face;
}

FontObject& FontOf(const DcObject& dc) { return IsLiveFont(dc.font) ? *dc.font : *StockFont(); }

// A text as SDL_ttf takes it: UTF-8, one code point for each UTF-16 unit or pair.
// A lone surrogate or a NUL becomes U+FFFD, so nothing is dropped or cut short.
struct CodePoints {
  std::vector<char32_t> points;
  std::vector<uint8_t> units;  // UTF-16 units of each point (1 or 2)
  std::string utf8;
};

CodePoints Convert(const char16_t* text, size_t count) {
  CodePoints out;
  out.points.reserve(count);
  out.units.reserve(count);
  out.utf8.reserve(count);
  const std::u16string_view view(text, count);
  for (size_t i = 0, units = 1; i < count; i += units) {
    char32_t c = CodePointAt(view, i, &units);
    if (c == 0) c = 0xFFFD;  // a NUL would end the run for the renderer
    out.points.push_back(c);
    out.units.push_back(uint8_t(units));
    AppendUtf8(out.utf8, c);
  }
  return out;
}

// Pen position after each code point: the advances with their kerning.
std::vector<int64_t> Advances(TTF_Font* face, const CodePoints& text) {
  std::vector<int64_t> ends;
  ends.reserve(text.points.size());
  int64_t x = 0;
  char32_t previous = 0;
  for (char32_t c : text.points) {
    int advance = 0;
    if (TTF_GlyphMetrics32(face, c, nullptr, nullptr, nullptr, nullptr, &advance) != 0) advance = 0;
    if (previous) x += TTF_GetFontKerningSizeGlyphs32(face, previous, c);
    x += advance;
    ends.push_back(x);
    previous = c;
  }
  return ends;
}

// Texts longer than this are measured by their advances alone: shaping them whole
// is slow and its 26.6 fixed-point width overflows.
constexpr size_t MaxShapedLength = 1024;
constexpr int64_t MaxExtent = INT32_MAX / 2;

bool MeasureRun(TTF_Font* face, const CodePoints& text, int* width, int* height) {
  *width = 0;
  *height = TTF_FontHeight(face);
  if (text.points.empty()) return true;
  if (text.points.size() > MaxShapedLength) {
    *width = int(std::min(Advances(face, text).back(), MaxExtent));
    return true;
  }
  int w = 0, h = 0;
  if (TTF_SizeUTF8(face, text.utf8.c_str(), &w, &h) != 0) return false;
  *width = w;
  *height = std::max(h, *height);
  return true;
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

// Blends a rendered run whose top-left corner is (x, y) in target pixels, inside clip.
void BlendRun(BitmapObject& b, const SDL_Surface& run, int64_t x, int64_t y, const RECT& clip,
              COLORREF color) {
  int64_t x0 = std::max<int64_t>(x, clip.left), x1 = std::min<int64_t>(x + run.w, clip.right);
  int64_t y0 = std::max<int64_t>(y, clip.top), y1 = std::min<int64_t>(y + run.h, clip.bottom);
  if (x0 >= x1 || y0 >= y1) return;
  const uint8_t red = GetRValue(color), green = GetGValue(color), blue = GetBValue(color);
  const int bpp = b.bitsPerPixel / 8;
  for (int64_t ty = y0; ty < y1; ++ty) {
    const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(run.pixels) +
                                                        (ty - y) * run.pitch) +
                      (x0 - x);
    uint8_t* p = b.bits + ptrdiff_t(ty) * b.stride + ptrdiff_t(x0) * bpp;
    for (int64_t tx = x0; tx < x1; ++tx, ++src, p += bpp) {
      uint32_t alpha = *src >> 24;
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

// Runs rendered lately, by face and text, as white glyphs on transparency (the
// colour is applied when blending). A face is repainted with the same display text
// again and again, at each key's press and release, and rendering is most of
// drawing it. Faces stay open until the cache is cleared, which forgets these too.
struct RecentRun {
  TTF_Font* face;
  std::string text;
  SDL_Surface* surface;
};
constexpr size_t MaxRecentRuns = 16;

// Never destroyed: the cache is cleared at exit too, after static objects made
// later than its first use are gone.
std::vector<RecentRun>& RecentRuns() {
  static auto* runs = new std::vector<RecentRun>;
  return *runs;
}

void ForgetRecentRuns() {
  for (RecentRun& run : RecentRuns()) SDL_FreeSurface(run.surface);
  RecentRuns().clear();
}

const SDL_Surface* RenderRun(TTF_Font* face, const std::string& text) {
  std::vector<RecentRun>& runs = RecentRuns();
  for (size_t i = 0; i < runs.size(); ++i) {
    if (runs[i].face == face && runs[i].text == text) {
      std::rotate(runs.begin(), runs.begin() + ptrdiff_t(i), runs.begin() + ptrdiff_t(i) + 1);
      return runs.front().surface;
    }
  }
  SDL_Surface* surface = TTF_RenderUTF8_Blended(face, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!surface) return nullptr;
  if (runs.size() == MaxRecentRuns) {
    SDL_FreeSurface(runs.back().surface);
    runs.pop_back();
  }
  runs.insert(runs.begin(), RecentRun{face, text, surface});
  return surface;
}

}  // namespace

void FontCacheClear() {
  ForgetRecentRuns();
  ForgetFaceChoices();
  Cache& cache = TheCache();
  for (auto& entry : cache.faces) TTF_CloseFont(entry.second);
  cache.faces.clear();
  cache.files.clear();
  ++cache.generation;
  if (cache.ttfStarted) {
    TTF_Quit();
    cache.ttfStarted = false;
  }
  if (cache.fontconfigStarted) {
    FcFini();
    cache.fontconfigStarted = false;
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
  TTF_Font* face = FaceOf(FontOf(*dc));
  if (!face) return FALSE;
  CodePoints points = Convert(text, size_t(count));
  int width = 0, height = 0;
  if (!MeasureRun(face, points, &width, &height)) return FALSE;
  if (fit || partialExtents) {
    std::vector<int64_t> ends = Advances(face, points);
    int units = 0;
    for (size_t i = 0; i < ends.size(); ++i) {
      if (fit && ends[i] > maxExtent) break;
      for (int u = 0; u < points.units[i]; ++u) {
        if (partialExtents) partialExtents[units] = int(std::min(ends[i], MaxExtent));
        ++units;
      }
    }
    if (fit) *fit = units;
  }
  if (size) *size = SIZE{width, height};
  return TRUE;
}

int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format) {
  if (!IsLiveDc(dc) || !rect || !text || count < -1) return 0;
  size_t length = count == -1 ? Length(text) : size_t(count);
  TTF_Font* face = FaceOf(FontOf(*dc));
  if (!face) return 0;
  CodePoints points = Convert(text, length);
  int width = 0, height = 0;
  if (!MeasureRun(face, points, &width, &height)) return 0;

  // Where the run's cell box lies in context coordinates.
  int64_t boxWidth = int64_t(rect->right) - rect->left,
          boxHeight = int64_t(rect->bottom) - rect->top;
  int64_t x = rect->left, y = rect->top;
  if (format & DT_RIGHT)
    x = int64_t(rect->right) - width;
  else if (format & DT_CENTER)
    x = rect->left + (boxWidth - width) / 2;
  if (format & DT_VCENTER) y = rect->top + (boxHeight - height) / 2;

  if (!dc->target || length == 0) return height;
  BitmapObject& target = *dc->target;
  RECT clip = EffectiveClip(*dc);
  clip.left = LONG(std::clamp<int64_t>(int64_t(rect->left) + dc->origin.x, clip.left, clip.right));
  clip.right =
      LONG(std::clamp<int64_t>(int64_t(rect->right) + dc->origin.x, clip.left, clip.right));
  clip.top = LONG(std::clamp<int64_t>(int64_t(rect->top) + dc->origin.y, clip.top, clip.bottom));
  clip.bottom =
      LONG(std::clamp<int64_t>(int64_t(rect->bottom) + dc->origin.y, clip.top, clip.bottom));
  if (clip.left >= clip.right || clip.top >= clip.bottom) return height;
  x += dc->origin.x;
  y += dc->origin.y;

  if (dc->bkMode == OPAQUE) {
    RECT box;
    box.left = LONG(std::clamp<int64_t>(x, clip.left, clip.right));
    box.right = LONG(std::clamp<int64_t>(x + width, clip.left, clip.right));
    box.top = LONG(std::clamp<int64_t>(y, clip.top, clip.bottom));
    box.bottom = LONG(std::clamp<int64_t>(y + height, clip.top, clip.bottom));
    FillBox(target, box, dc->bkColor);
  }

  std::string run = points.utf8;
  int64_t runX = x;
  if (width > MaxRenderWidth) {
    // Only the code points that can reach the clip are rendered (one more on
    // each side for glyphs that overhang their advance).
    std::vector<int64_t> ends = Advances(face, points);
    size_t first = 0, last = ends.size();
    while (first < ends.size() && x + ends[first] < clip.left) ++first;
    while (last > first && x + (last >= 2 ? ends[last - 2] : 0) >= clip.right) --last;
    first = first > 0 ? first - 1 : 0;
    last = std::min(last + 1, ends.size());
    if (first >= last) return height;
    CodePoints visible;
    visible.points.assign(points.points.begin() + ptrdiff_t(first),
                          points.points.begin() + ptrdiff_t(last));
    for (char32_t c : visible.points) AppendUtf8(visible.utf8, c);
    run = visible.utf8;
    runX = x + (first > 0 ? ends[first - 1] : 0);
  }
  const SDL_Surface* rendered = RenderRun(face, run);
  if (!rendered) return height;
  if (rendered->format->BytesPerPixel == 4)
    BlendRun(target, *rendered, runX, y, clip, dc->textColor);
  return height;
}
