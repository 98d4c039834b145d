// Draws the bundled skins: two sets, the standard one and a high-contrast one for
// low vision, each with one layout per screen shape, rendered at standard and at
// VGA resolution into a GIF of three panels (normal face, pressed face, key map).
// The key map is painted in the exact key colours with no smoothing; the faces use
// antialiased rounded keys and legends in the system's bold sans font. Running it
// again gives the same files.
//
//   skingen OUTDIR [--font FILE]     (the high-contrast set goes to OUTDIR/HighContrast)

#include <fontconfig/fontconfig.h>
#include <gif_lib.h>
#include <SDL2/SDL_ttf.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "skin/ColorKeyTable.h"

namespace {

struct Color {
  uint8_t r, g, b;
  bool operator==(const Color&) const = default;
};

uint32_t Pack(Color c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

Color Mix(Color a, Color b, double t) {
  auto m = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

constexpr Color White{255, 255, 255};
constexpr Color Black{0, 0, 0};

// One panel of pixels.
struct Canvas {
  int width = 0, height = 0;
  std::vector<Color> pixels;
  Canvas(int w, int h, Color fill) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  Color& At(int x, int y) { return pixels[size_t(y) * width + x]; }
  const Color& At(int x, int y) const { return pixels[size_t(y) * width + x]; }
  void Blend(int x, int y, Color c, double alpha) {
    if (x < 0 || y < 0 || x >= width || y >= height || alpha <= 0) return;
    // Eight steps of coverage keep the palette small and the edges smooth.
    alpha = std::round(std::min(alpha, 1.0) * 8) / 8;
    Color& p = At(x, y);
    p = Mix(p, c, alpha);
  }
  void Fill(int x0, int y0, int x1, int y1, Color c) {
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(width, x1); ++x) At(x, y) = c;
  }
};

struct Box {
  double x0, y0, x1, y1;
};

bool InsideRounded(const Box& b, double r, double x, double y) {
  if (x < b.x0 || x >= b.x1 || y < b.y0 || y >= b.y1) return false;
  double cx = std::clamp(x, b.x0 + r, b.x1 - r);
  double cy = std::clamp(y, b.y0 + r, b.y1 - r);
  double dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= r * r;
}

// A rounded rectangle, its edge smoothed by 4 × 4 samples per pixel.
void FillRounded(Canvas& c, const Box& b, double r, Color color) {
  for (int y = int(std::floor(b.y0)); y < int(std::ceil(b.y1)); ++y) {
    for (int x = int(std::floor(b.x0)); x < int(std::ceil(b.x1)); ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
          hits += InsideRounded(b, r, x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
      c.Blend(x, y, color, hits / 16.0);
    }
  }
}

// A band `width` wide inside the edge of a rounded rectangle, smoothed as
// FillRounded smooths.
void FillFrame(Canvas& c, const Box& b, double r, double width, Color color) {
  const Box inner{b.x0 + width, b.y0 + width, b.x1 - width, b.y1 - width};
  for (int y = int(std::floor(b.y0)); y < int(std::ceil(b.y1)); ++y) {
    for (int x = int(std::floor(b.x0)); x < int(std::ceil(b.x1)); ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          double px = x + (sx + 0.5) / 4, py = y + (sy + 0.5) / 4;
          hits += InsideRounded(b, r, px, py) && !InsideRounded(inner, r - width, px, py);
        }
      c.Blend(x, y, color, hits / 16.0);
    }
  }
}

// ---------------------------------------------------------------------------
// Fonts

std::string FindBoldSans() {
  std::string file;
  if (!FcInit()) return file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:bold"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* path = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
    file = reinterpret_cast<const char*>(path);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return file;
}

class Fonts {
 public:
  explicit Fonts(std::string file) : file_(std::move(file)) {}
  ~Fonts() {
    for (auto& [size, font] : open_) TTF_CloseFont(font);
  }
  TTF_Font* At(int size) {
    auto it = open_.find(size);
    if (it != open_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(file_.c_str(), size);
    if (!font) {
      std::fprintf(stderr, "skingen: cannot open %s: %s\n", file_.c_str(), TTF_GetError());
      std::exit(1);
    }
    open_[size] = font;
    return font;
  }
  int Width(int size, const char* text) {
    int w = 0, h = 0;
    TTF_SizeUTF8(At(size), text, &w, &h);
    return w;
  }

 private:
  std::string file_;
  std::map<int, TTF_Font*> open_;
};

// Draws the text centred on (cx, cy) by its ink, not its line box, so that "−",
// "7" and "MC" all sit in the middle of their keys.
// Ink box of a rendered text: columns and rows whose coverage shows.
struct Ink {
  int minX, minY, maxX, maxY;
};

Ink InkOf(SDL_Surface* argb) {
  Ink ink{argb->w, argb->h, -1, -1};
  for (int y = 0; y < argb->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                        size_t(y) * argb->pitch);
    for (int x = 0; x < argb->w; ++x)
      if ((row[x] >> 24) > 24) {
        ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
        ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
      }
  }
  return ink;
}

SDL_Surface* RenderArgb(Fonts& fonts, int size, const char* text) {
  SDL_Surface* s = TTF_RenderUTF8_Blended(fonts.At(size), text, SDL_Color{255, 255, 255, 255});
  if (!s) return nullptr;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  return argb;
}

// With a vertical reference ("8"), the text keeps its place on the line that the
// reference's ink is centred on: a point or comma then sits on the baseline. The ink
// stays inside room, centred across it: ink taller than the room is set a size
// smaller until it fits, ink too wide is narrowed with its height kept (a large
// legend on a narrow key stays as tall as its neighbours), each pixel the average of
// the rendered pixels it covers, and ink below the room (a comma's tail) is lifted.
void DrawCentred(Canvas& c, Fonts& fonts, int size, const char* text, const Box& room, double cy,
                 Color color, const char* verticalReference = nullptr) {
  SDL_Surface* argb = RenderArgb(fonts, size, text);
  for (; argb && size > 8; --size) {
    Ink ink = InkOf(argb);
    if (ink.maxY - ink.minY + 1 <= room.y1 - room.y0) break;
    SDL_FreeSurface(argb);
    argb = RenderArgb(fonts, size - 1, text);
  }
  if (!argb) return;
  auto alphaAt = [argb](int x, int y) {
    const auto* row = static_cast<const uint8_t*>(argb->pixels) + size_t(y) * argb->pitch;
    return ((reinterpret_cast<const uint32_t*>(row)[x] >> 24) & 0xFF) / 255.0;
  };
  Ink ink = InkOf(argb);
  Ink vertical = ink;
  if (verticalReference) {
    if (SDL_Surface* reference = RenderArgb(fonts, size, verticalReference)) {
      vertical = InkOf(reference);
      SDL_FreeSurface(reference);
    }
  }
  if (ink.maxX >= 0 && vertical.maxY >= 0) {
    const int inkWidth = ink.maxX - ink.minX + 1;
    const double sx = std::min(1.0, (room.x1 - room.x0) / inkWidth);
    // Where the rendered text's top-left corner lands.
    const double ox = std::round((room.x0 + room.x1) / 2 - inkWidth * sx / 2) - ink.minX * sx;
    int oy = int(std::lround(cy - (vertical.minY + vertical.maxY + 1) / 2.0));
    oy = std::min(oy, int(std::floor(room.y1)) - ink.maxY - 1);
    for (int y = 0; y < argb->h; ++y)
      for (int tx = int(std::floor(ox)); tx < int(std::ceil(ox + argb->w * sx)); ++tx) {
        // The rendered columns [from, to) this one covers.
        const double from = (tx - ox) / sx, to = (tx + 1 - ox) / sx;
        double sum = 0;
        for (int x = std::max(0, int(std::floor(from))); x < std::min(argb->w, int(std::ceil(to)));
             ++x)
          sum += alphaAt(x, y) * (std::min(to, x + 1.0) - std::max(from, double(x)));
        c.Blend(tx, oy + y, color, sum * sx);
      }
  }
  SDL_FreeSurface(argb);
}

// ---------------------------------------------------------------------------
// Layouts

// Texts the display must show whole: twelve digits (a nine-digit negative entry with
// its separator and one more digit needs no more) and the three messages in English
// and in each sample dictionary. Keep it in step with data/dictionaries; the skin
// tests measure the shipped skins against the dictionaries themselves.
const char* const WholeDisplayTexts[] = {
    "888888888888",
    "Result too large",
    "Error",
    "Undefined",  // English
    "\u00DCberlauf",
    "Fehler",
    "Nicht definiert",  // German
    "D\u00E9passement",
    "Erreur",
    "Ind\u00E9fini",  // French
    "Desbordamiento",
    "Error",
    "Indefinido",  // Spanish
    "Overloop",
    "Fout",
    "Ongedefinieerd",  // Dutch
};
// Pixels left free on the display's left of the widest text.
constexpr int DisplaySpare = 2;

enum class Style { Digit, Function, Memory, Operator, Equals, Clear };

struct KeySpec {
  char code;
  int col, row, colSpan, rowSpan;
  const char* legend;
  Style style;
};

struct Layout {
  const char* name;
  int width, visibleHeight;  // the client area of the main window at 96 DPI
  int cols, rows;
  int displayFontTarget;  // the largest display text size wanted
  double displayPad;      // above and below the display text
  int digitSize;          // the legend size
  const std::vector<KeySpec>& keys;
};

using S = Style;

const std::vector<KeySpec> PortraitKeys = {
    {'l', 0, 0, 1, 1, "MC", S::Memory},       {'r', 1, 0, 1, 1, "MR", S::Memory},
    {'p', 2, 0, 1, 1, "M+", S::Memory},       {'n', 3, 0, 1, 1, "MS", S::Memory},
    {'b', 4, 0, 1, 1, "\u2190", S::Clear},    {'c', 0, 1, 1, 1, "C", S::Clear},
    {'s', 1, 1, 1, 1, "\u00B1", S::Function}, {'q', 2, 1, 1, 1, "\u221A", S::Function},
    {'%', 3, 1, 1, 1, "%", S::Function},      {'i', 4, 1, 1, 1, "1/x", S::Function},
    {'7', 0, 2, 1, 1, "7", S::Digit},         {'8', 1, 2, 1, 1, "8", S::Digit},
    {'9', 2, 2, 1, 1, "9", S::Digit},         {'/', 3, 2, 1, 1, "\u00F7", S::Operator},
    {'*', 4, 2, 1, 1, "\u00D7", S::Operator}, {'4', 0, 3, 1, 1, "4", S::Digit},
    {'5', 1, 3, 1, 1, "5", S::Digit},         {'6', 2, 3, 1, 1, "6", S::Digit},
    {'-', 3, 3, 1, 1, "\u2212", S::Operator}, {'+', 4, 3, 1, 1, "+", S::Operator},
    {'1', 0, 4, 1, 1, "1", S::Digit},         {'2', 1, 4, 1, 1, "2", S::Digit},
    {'3', 2, 4, 1, 1, "3", S::Digit},         {'=', 3, 4, 2, 2, "=", S::Equals},
    {'0', 0, 5, 2, 1, "0", S::Digit},         {'.', 2, 5, 1, 1, ".", S::Digit}};

const std::vector<KeySpec> LandscapeKeys = {
    {'l', 0, 0, 1, 1, "MC", S::Memory},       {'7', 1, 0, 1, 1, "7", S::Digit},
    {'8', 2, 0, 1, 1, "8", S::Digit},         {'9', 3, 0, 1, 1, "9", S::Digit},
    {'/', 4, 0, 1, 1, "\u00F7", S::Operator}, {'b', 5, 0, 1, 1, "\u2190", S::Clear},
    {'c', 6, 0, 1, 1, "C", S::Clear},         {'r', 0, 1, 1, 1, "MR", S::Memory},
    {'4', 1, 1, 1, 1, "4", S::Digit},         {'5', 2, 1, 1, 1, "5", S::Digit},
    {'6', 3, 1, 1, 1, "6", S::Digit},         {'*', 4, 1, 1, 1, "\u00D7", S::Operator},
    {'q', 5, 1, 1, 1, "\u221A", S::Function}, {'%', 6, 1, 1, 1, "%", S::Function},
    {'p', 0, 2, 1, 1, "M+", S::Memory},       {'1', 1, 2, 1, 1, "1", S::Digit},
    {'2', 2, 2, 1, 1, "2", S::Digit},         {'3', 3, 2, 1, 1, "3", S::Digit},
    {'-', 4, 2, 1, 1, "\u2212", S::Operator}, {'i', 5, 2, 1, 1, "1/x", S::Function},
    {'=', 6, 2, 1, 2, "=", S::Equals},        {'n', 0, 3, 1, 1, "MS", S::Memory},
    {'0', 1, 3, 2, 1, "0", S::Digit},         {'.', 3, 3, 1, 1, ".", S::Digit},
    {'+', 4, 3, 1, 1, "+", S::Operator},      {'s', 5, 3, 1, 1, "\u00B1", S::Function}};

const std::vector<KeySpec> SquareKeys = {
    {'l', 0, 0, 1, 1, "MC", S::Memory},       {'r', 1, 0, 1, 1, "MR", S::Memory},
    {'p', 2, 0, 1, 1, "M+", S::Memory},       {'n', 3, 0, 1, 1, "MS", S::Memory},
    {'b', 4, 0, 1, 1, "\u2190", S::Clear},    {'c', 5, 0, 1, 1, "C", S::Clear},
    {'7', 0, 1, 1, 1, "7", S::Digit},         {'8', 1, 1, 1, 1, "8", S::Digit},
    {'9', 2, 1, 1, 1, "9", S::Digit},         {'/', 3, 1, 1, 1, "\u00F7", S::Operator},
    {'q', 4, 1, 1, 1, "\u221A", S::Function}, {'%', 5, 1, 1, 1, "%", S::Function},
    {'4', 0, 2, 1, 1, "4", S::Digit},         {'5', 1, 2, 1, 1, "5", S::Digit},
    {'6', 2, 2, 1, 1, "6", S::Digit},         {'*', 3, 2, 1, 1, "\u00D7", S::Operator},
    {'i', 4, 2, 1, 1, "1/x", S::Function},    {'s', 5, 2, 1, 1, "\u00B1", S::Function},
    {'1', 0, 3, 1, 1, "1", S::Digit},         {'2', 1, 3, 1, 1, "2", S::Digit},
    {'3', 2, 3, 1, 1, "3", S::Digit},         {'-', 3, 3, 1, 1, "\u2212", S::Operator},
    {'=', 4, 3, 2, 2, "=", S::Equals},        {'0', 0, 4, 2, 1, "0", S::Digit},
    {'.', 2, 4, 1, 1, ".", S::Digit},         {'+', 3, 4, 1, 1, "+", S::Operator}};

// Four keys a row, so that legends of large type fit the narrow portrait screen.
const std::vector<KeySpec> TallPortraitKeys = {
    {'l', 0, 0, 1, 1, "MC", S::Memory},       {'r', 1, 0, 1, 1, "MR", S::Memory},
    {'p', 2, 0, 1, 1, "M+", S::Memory},       {'n', 3, 0, 1, 1, "MS", S::Memory},
    {'b', 0, 1, 1, 1, "\u2190", S::Clear},    {'c', 1, 1, 1, 1, "C", S::Clear},
    {'s', 2, 1, 1, 1, "\u00B1", S::Function}, {'q', 3, 1, 1, 1, "\u221A", S::Function},
    {'%', 0, 2, 1, 1, "%", S::Function},      {'i', 1, 2, 1, 1, "1/x", S::Function},
    {'/', 2, 2, 1, 1, "\u00F7", S::Operator}, {'*', 3, 2, 1, 1, "\u00D7", S::Operator},
    {'7', 0, 3, 1, 1, "7", S::Digit},         {'8', 1, 3, 1, 1, "8", S::Digit},
    {'9', 2, 3, 1, 1, "9", S::Digit},         {'-', 3, 3, 1, 1, "\u2212", S::Operator},
    {'4', 0, 4, 1, 1, "4", S::Digit},         {'5', 1, 4, 1, 1, "5", S::Digit},
    {'6', 2, 4, 1, 1, "6", S::Digit},         {'+', 3, 4, 1, 1, "+", S::Operator},
    {'1', 0, 5, 1, 1, "1", S::Digit},         {'2', 1, 5, 1, 1, "2", S::Digit},
    {'3', 2, 5, 1, 1, "3", S::Digit},         {'=', 3, 5, 1, 2, "=", S::Equals},
    {'0', 0, 6, 2, 1, "0", S::Digit},         {'.', 2, 6, 1, 1, ".", S::Digit}};

const std::vector<Layout> StandardLayouts = {
    {"VexoCalc_P", 240, 268, 5, 6, 24, 7, 17, PortraitKeys},
    {"VexoCalc_L", 320, 188, 7, 4, 28, 9, 16, LandscapeKeys},
    {"VexoCalc_S", 240, 188, 6, 5, 24, 7, 14, SquareKeys},
};

// Legends of size 23 have capitals 16.8 pixels high; a tighter display leaves the
// keys the room.
const std::vector<Layout> HighContrastLayouts = {
    {"VexoCalc_P", 240, 268, 4, 7, 24, 5, 23, TallPortraitKeys},
    {"VexoCalc_L", 320, 188, 7, 4, 28, 5, 23, LandscapeKeys},
    {"VexoCalc_S", 240, 188, 6, 5, 24, 3, 23, SquareKeys},
};

// ---------------------------------------------------------------------------
// The look

struct KeyLook {
  Color fill, legend;
};

// Raised: shaded keys that sink when pressed. Outlined: keys framed in their legend's
// colour that turn to it, the legend to the fill, when pressed.
enum class KeyShape { Raised, Outlined };

struct Look {
  KeyShape shape;
  double margin;  // around the display and the keypad
  Color body, bodyShadow;
  Color displayBack, displayRim, displayText;
  double displayRimWidth;
  Color indicatorLit;
  KeyLook (*keyLook)(Style style);
};

KeyLook StandardKey(Style style) {
  switch (style) {
    case Style::Digit: return {{62, 68, 82}, {248, 250, 252}};
    case Style::Function: return {{44, 49, 60}, {248, 250, 252}};
    case Style::Memory: return {{44, 49, 60}, {112, 214, 200}};
    case Style::Operator: return {{62, 96, 156}, {255, 255, 255}};
    case Style::Equals: return {{236, 132, 44}, {255, 255, 255}};
    case Style::Clear: return {{186, 64, 58}, {255, 255, 255}};
  }
  return {Black, White};
}

KeyLook HighContrastKey(Style) { return {Black, White}; }

const Look StandardLook{.shape = KeyShape::Raised,
                        .margin = 4,
                        .body = {28, 31, 38},
                        .bodyShadow = {16, 18, 23},
                        .displayBack = {14, 22, 30},
                        .displayRim = {52, 60, 74},
                        .displayText = {226, 244, 255},
                        .displayRimWidth = 1,
                        .indicatorLit = {255, 186, 64},
                        .keyLook = StandardKey};
// Black, and white at full strength: 21 : 1 wherever a legend or the display text
// meets its ground.
const Look HighContrastLook{.shape = KeyShape::Outlined,
                            .margin = 2,
                            .body = Black,
                            .bodyShadow = Black,
                            .displayBack = Black,
                            .displayRim = White,
                            .displayText = White,
                            .displayRimWidth = 2,
                            .indicatorLit = White,
                            .keyLook = HighContrastKey};

struct SkinSet {
  const char* folder;  // under the output folder; "" for the output folder itself
  const Look& look;
  const std::vector<Layout>& layouts;
};

const SkinSet SkinSets[] = {
    {"", StandardLook, StandardLayouts},
    {"HighContrast", HighContrastLook, HighContrastLayouts},
};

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

// The pressed look of a raised key sinks it: no shadow, a body two pixels lower, a
// lit fill and the legend moved down with it.
void DrawKey(Canvas& c, const Box& cell, double scale, const Look& look, const KeyLook& key,
             bool pressed, Fonts& fonts, int legendSize, const char* legend, Color legendColor) {
  const bool onBaseline = std::strcmp(legend, ".") == 0 || std::strcmp(legend, ",") == 0;
  const double r = 5 * scale, line = 1 * scale;
  Box body = cell;
  switch (look.shape) {
    case KeyShape::Raised: {
      const double drop = 2 * scale;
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
        legendColor = key.fill;
      } else {
        Box inner{body.x0 + frame, body.y0 + frame, body.x1 - frame, body.y1 - frame};
        FillRounded(c, inner, r - frame, key.fill);
      }
      break;
    }
  }
  DrawCentred(c, fonts, legendSize, legend, LegendRoom(look, body, scale),
              (body.y0 + body.y1) / 2 + line / 2, legendColor, onBaseline ? "8" : nullptr);
}

// The MS key with its light on, the picture shown on it while the memory holds a
// value: a lit legend over a lit strip; an outlined key is shown turned, as pressed,
// with a frame of the fill's colour inside its edge, so that the lit key is seen
// among the others at a glance and still differs from a plain press.
void DrawLitMemoryKey(Canvas& c, const Box& box, double s, const Look& look, Fonts& fonts,
                      int size) {
  const KeyLook memory = look.keyLook(Style::Memory);
  switch (look.shape) {
    case KeyShape::Raised: {
      DrawKey(c, box, s, look, memory, false, fonts, size, "MS", look.indicatorLit);
      // A lit strip under the legend makes the state plain even at a glance.
      const double inset = std::round((box.x1 - box.x0) * 0.22);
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

// ---------------------------------------------------------------------------
// One skin

struct Region {
  int x0, y0, x1, y1;  // exclusive ends
};

struct Skin {
  int panelWidth = 0, height = 0;
  Canvas normal, pressed, keyMap;
  int displayTextSize = 0;
  Skin(int w, int h, Color body)
      : panelWidth(w), height(h), normal(w, h, body), pressed(w, h, body), keyMap(w, h, Black) {}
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

// ---------------------------------------------------------------------------
// GIF output

// Entries 0..28 are the key colours, 29 the key map's black, 30 the display text
// colour; the faces get the rest, most frequent colours first, and any colour
// beyond that takes its nearest entry (only faint edge shades ever do).
struct GifPalette {
  std::vector<Color> colors;
  std::map<uint32_t, int> index;  // a packed colour's entry
};

GifPalette PaletteOf(const Skin& skin) {
  GifPalette palette;
  auto add = [&palette](Color c) {
    palette.index[Pack(c)] = int(palette.colors.size());
    palette.colors.push_back(c);
  };
  for (const ColorKeyEntry& e : ColorKeyTable) add({e.red, e.green, e.blue});
  add(Black);
  // The display text colour is a single pixel: it must keep its exact value.
  const Color text = skin.pressed.At(skin.panelWidth - 1, skin.height - 1);
  if (!palette.index.count(Pack(text))) add(text);

  std::map<uint32_t, long> counts;
  for (const Canvas* face : {&skin.normal, &skin.pressed})
    for (const Color& c : face->pixels)
      if (!palette.index.count(Pack(c))) ++counts[Pack(c)];
  std::vector<std::pair<long, uint32_t>> byCount;
  for (auto [color, n] : counts) byCount.push_back({-n, color});
  std::sort(byCount.begin(), byCount.end());
  for (auto [n, color] : byCount) {
    if (palette.colors.size() == 256) break;
    add({uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color)});
  }
  return palette;
}

// The three pictures side by side, each pixel as its palette entry.
std::vector<uint8_t> IndexesOf(const Skin& skin, GifPalette& palette) {
  const int p = skin.panelWidth, h = skin.height, w = 3 * p;
  std::vector<uint8_t> indexes(size_t(w) * h);
  int approximated = 0;
  auto lookup = [&](Color c, bool keyMap) -> uint8_t {
    auto it = palette.index.find(Pack(c));
    if (it != palette.index.end()) return uint8_t(it->second);
    ++approximated;
    int best = 0;
    long bestDistance = -1;
    const std::vector<Color>& colors = palette.colors;
    for (size_t i = keyMap ? 0 : KeyCount + 1; i < colors.size(); ++i) {
      long dr = c.r - colors[i].r, dg = c.g - colors[i].g, db = c.b - colors[i].b;
      long d = dr * dr + dg * dg + db * db;
      if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = int(i);
    }
    palette.index[Pack(c)] = best;
    return uint8_t(best);
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < p; ++x) {
      size_t row = size_t(y) * w;
      indexes[row + x] = lookup(skin.normal.At(x, y), false);
      indexes[row + p + x] = lookup(skin.pressed.At(x, y), false);
      indexes[row + 2 * p + x] = lookup(skin.keyMap.At(x, y), true);
    }
  if (approximated) std::printf("  %d face shades share their nearest colour\n", approximated);
  return indexes;
}

bool WriteGif(const std::string& path, const Skin& skin) {
  const int h = skin.height, w = 3 * skin.panelWidth;
  GifPalette palette = PaletteOf(skin);
  std::vector<uint8_t> indexes = IndexesOf(skin, palette);

  std::vector<GifColorType> colors(256, GifColorType{0, 0, 0});
  for (size_t i = 0; i < palette.colors.size(); ++i)
    colors[i] = {palette.colors[i].r, palette.colors[i].g, palette.colors[i].b};
  ColorMapObject* map = GifMakeMapObject(256, colors.data());
  int error = 0;
  std::string temporary = path + ".tmp";
  GifFileType* gif = EGifOpenFileName(temporary.c_str(), false, &error);
  bool ok = gif && map;
  ok = ok && EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK;
  ok = ok && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < h; ++y)
    ok = EGifPutLine(gif, indexes.data() + size_t(y) * w, w) == GIF_OK;
  if (gif && EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  GifFreeMapObject(map);
  if (ok) chmod(temporary.c_str(), 0644);
  if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "skingen: cannot write %s (%s)\n", path.c_str(), GifErrorString(error));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: skingen OUTDIR [--font FILE]\n");
    return 2;
  }
  std::string out = argv[1];
  std::string font;
  for (int i = 2; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--font") == 0) font = argv[++i];
  if (font.empty()) font = FindBoldSans();
  if (font.empty()) {
    std::fprintf(stderr, "skingen: no bold sans-serif font found (fontconfig)\n");
    return 1;
  }
  if (TTF_Init() != 0) {
    std::fprintf(stderr, "skingen: %s\n", TTF_GetError());
    return 1;
  }
  int status = 0;
  {
    Fonts fonts(font);
    for (const SkinSet& set : SkinSets) {
      const std::string folder = *set.folder ? out + "/" + set.folder : out;
      if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "skingen: cannot make %s: %s\n", folder.c_str(), std::strerror(errno));
        status = 1;
        continue;
      }
      for (const Layout& layout : set.layouts) {
        for (int scale : {1, 2}) {
          std::string name = std::string(layout.name) + (scale == 2 ? "_vga" : "") + ".gif";
          Skin skin = Render(layout, set.look, scale, fonts);
          std::printf("%s%s%s: panel %d x %d, display text size %d\n", set.folder,
                      *set.folder ? "/" : "", name.c_str(), skin.panelWidth, skin.height,
                      skin.displayTextSize);
          if (!WriteGif(folder + "/" + name, skin)) status = 1;
        }
      }
    }
  }
  TTF_Quit();
  return status;
}
