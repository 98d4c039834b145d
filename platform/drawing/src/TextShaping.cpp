#include "platform/drawing/src/TextShaping.h"

#include <fribidi.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/core/src/RuntimeLibrary.h"

namespace {

// The blocks whose scripts are joined, reordered or right to left, and the
// direction marks and embeddings; any of them sends a text through shaping.
constexpr std::pair<char32_t, char32_t> ShapedBlocks[] = {
    {0x0590, 0x08FF},    // Hebrew, Arabic, Syriac, Thaana, N'Ko, Samaritan, Mandaic
    {0x0900, 0x0DFF},    // Devanagari to Sinhala
    {0x0E00, 0x0FFF},    // Thai, Lao, Tibetan
    {0x1000, 0x109F},    // Myanmar
    {0x1700, 0x1CFF},    // the Philippine scripts, Khmer, Mongolian to Sundanese
    {0x200C, 0x200F},    // joiners and direction marks
    {0x202A, 0x202E},    // embeddings and overrides
    {0x2066, 0x2069},    // isolates
    {0xA800, 0xABFF},    // Syloti Nagri to Meetei Mayek
    {0xFB1D, 0xFDFF},    // Hebrew and Arabic presentation forms
    {0xFE70, 0xFEFE},    // Arabic presentation forms B
    {0x10800, 0x11FFF},  // the historic right-to-left and Brahmic scripts
    {0x1E800, 0x1EFFF},  // Mende Kikakui, Adlam, Arabic mathematical letters
};

// The calls of FriBidi and HarfBuzz, from the libraries loaded at the first text
// that needs them; a start whose texts are Latin never maps either.
struct Shaper {
  decltype(&fribidi_get_bidi_types) bidiTypes;
  decltype(&fribidi_get_bracket_types) bracketTypes;
  decltype(&fribidi_get_par_embedding_levels_ex) embeddingLevels;
  decltype(&fribidi_reorder_line) reorderLine;
  decltype(&hb_buffer_create) bufferCreate;
  decltype(&hb_buffer_destroy) bufferDestroy;
  decltype(&hb_buffer_clear_contents) bufferClear;
  decltype(&hb_buffer_add_utf32) bufferAdd;
  decltype(&hb_buffer_set_direction) bufferSetDirection;
  decltype(&hb_buffer_set_script) bufferSetScript;
  decltype(&hb_buffer_guess_segment_properties) bufferGuessProperties;
  decltype(&hb_buffer_get_glyph_infos) bufferInfos;
  decltype(&hb_buffer_get_glyph_positions) bufferPositions;
  decltype(&hb_shape) shape;
  decltype(&hb_ft_font_create_referenced) ftFontCreate;
  decltype(&hb_ft_font_set_load_flags) ftFontSetLoadFlags;
  decltype(&hb_font_destroy) fontDestroy;
  decltype(&hb_unicode_funcs_get_default) unicodeFuncs;
  decltype(&hb_unicode_script) unicodeScript;
  decltype(&hb_unicode_general_category) unicodeCategory;
};

const Shaper* LoadShaper() {
  static const Shaper* loaded = []() -> const Shaper* {
    static const RuntimeLibrary fribidi("libfribidi.so.0", RuntimeLibrary::Load::Now,
                                        RuntimeLibrary::Keep::ForTheProcess);
    if (!fribidi.Loaded()) return nullptr;
    static const RuntimeLibrary harfbuzz("libharfbuzz.so.0", RuntimeLibrary::Load::Now,
                                         RuntimeLibrary::Keep::ForTheProcess);
    if (!harfbuzz.Loaded()) return nullptr;
    static Shaper s;
    bool complete = true;
    auto find = [&complete](const RuntimeLibrary& library, auto& function, const char* name) {
      complete = library.Find(function, name) && complete;
    };
    find(fribidi, s.bidiTypes, "fribidi_get_bidi_types");
    find(fribidi, s.bracketTypes, "fribidi_get_bracket_types");
    find(fribidi, s.embeddingLevels, "fribidi_get_par_embedding_levels_ex");
    find(fribidi, s.reorderLine, "fribidi_reorder_line");
    find(harfbuzz, s.bufferCreate, "hb_buffer_create");
    find(harfbuzz, s.bufferDestroy, "hb_buffer_destroy");
    find(harfbuzz, s.bufferClear, "hb_buffer_clear_contents");
    find(harfbuzz, s.bufferAdd, "hb_buffer_add_utf32");
    find(harfbuzz, s.bufferSetDirection, "hb_buffer_set_direction");
    find(harfbuzz, s.bufferSetScript, "hb_buffer_set_script");
    find(harfbuzz, s.bufferGuessProperties, "hb_buffer_guess_segment_properties");
    find(harfbuzz, s.bufferInfos, "hb_buffer_get_glyph_infos");
    find(harfbuzz, s.bufferPositions, "hb_buffer_get_glyph_positions");
    find(harfbuzz, s.shape, "hb_shape");
    find(harfbuzz, s.ftFontCreate, "hb_ft_font_create_referenced");
    find(harfbuzz, s.ftFontSetLoadFlags, "hb_ft_font_set_load_flags");
    find(harfbuzz, s.fontDestroy, "hb_font_destroy");
    find(harfbuzz, s.unicodeFuncs, "hb_unicode_funcs_get_default");
    find(harfbuzz, s.unicodeScript, "hb_unicode_script");
    find(harfbuzz, s.unicodeCategory, "hb_unicode_general_category");
    return complete ? &s : nullptr;
  }();
  return loaded;
}

// HarfBuzz's font over a face, made once and dropped with the face. It measures
// with the hinted advances, as the unshaped layout does.
hb_font_t* ShaperFontOf(const Shaper& s, Face& face) {
  if (!face.shaper && ReadFaceFile(face)) {
    hb_font_t* font = s.ftFontCreate(face.ft);
    s.ftFontSetLoadFlags(font, FT_LOAD_DEFAULT);
    face.shaper = font;
    face.dropShaper = [](void* font) { LoadShaper()->fontDestroy(static_cast<hb_font_t*>(font)); };
  }
  return static_cast<hb_font_t*>(face.shaper);
}

// Part of a text with one embedding level, one script and one face, in reading order.
struct Run {
  size_t start, end;
  FriBidiLevel level;
  hb_script_t script;
  Face* face;
};

bool Weak(hb_script_t script) {
  return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

// The script of each code point; digits, spaces and marks take the script around them.
std::vector<hb_script_t> ScriptsOf(const Shaper& s, const std::vector<char32_t>& points) {
  hb_unicode_funcs_t* unicode = s.unicodeFuncs();
  std::vector<hb_script_t> scripts(points.size());
  for (size_t i = 0; i < points.size(); ++i) scripts[i] = s.unicodeScript(unicode, points[i]);
  auto strong = std::find_if_not(scripts.begin(), scripts.end(), Weak);
  hb_script_t current = strong == scripts.end() ? HB_SCRIPT_COMMON : *strong;
  for (hb_script_t& script : scripts) script = Weak(script) ? current : (current = script);
  return scripts;
}

// Marks and joiners stay in the face of the letter they belong to, so that they are
// shaped with it.
std::vector<Face*> WithMarksOnTheirLetters(const Shaper& s, const std::vector<char32_t>& points,
                                           std::vector<Face*> faces) {
  hb_unicode_funcs_t* unicode = s.unicodeFuncs();
  for (size_t i = 1; i < points.size(); ++i) {
    const hb_unicode_general_category_t category = s.unicodeCategory(unicode, points[i]);
    const bool mark = category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
                      category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
                      category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
    if (category == HB_UNICODE_GENERAL_CATEGORY_FORMAT ||
        (mark && IndexOf(*faces[i - 1], points[i]) != 0))
      faces[i] = faces[i - 1];
  }
  return faces;
}

// The runs of a text in the order they are drawn, left to right: the Unicode
// bidirectional levels from FriBidi (the paragraph's direction from its first strong
// character, trailing spaces at the paragraph's level), runs of the highest level
// reversed first.
bool VisualRuns(const Shaper& s, const std::vector<char32_t>& points,
                const std::vector<Face*>& faces, std::vector<Run>* runs) {
  const auto n = FriBidiStrIndex(points.size());
  const auto* text = reinterpret_cast<const FriBidiChar*>(points.data());
  std::vector<FriBidiCharType> types(points.size());
  std::vector<FriBidiBracketType> brackets(points.size());
  std::vector<FriBidiLevel> levels(points.size());
  s.bidiTypes(text, n, types.data());
  s.bracketTypes(text, n, types.data(), brackets.data());
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (s.embeddingLevels(types.data(), brackets.data(), n, &direction, levels.data()) == 0 ||
      s.reorderLine(FRIBIDI_FLAGS_DEFAULT, types.data(), n, 0, direction, levels.data(), nullptr,
                    nullptr) == 0)
    return false;
  const std::vector<hb_script_t> scripts = ScriptsOf(s, points);
  for (size_t i = 0; i < points.size(); ++i)
    if (runs->empty() || runs->back().level != levels[i] || runs->back().script != scripts[i] ||
        runs->back().face != faces[i])
      runs->push_back(Run{i, i + 1, levels[i], scripts[i], faces[i]});
    else
      runs->back().end = i + 1;
  int highest = 0, lowest = INT32_MAX;
  for (const Run& run : *runs) {
    highest = std::max<int>(highest, run.level);
    lowest = std::min<int>(lowest, run.level);
  }
  for (int level = highest; level >= (lowest | 1); --level)
    for (auto from = runs->begin(); from != runs->end();) {
      auto to = std::find_if(from, runs->end(), [level](const Run& r) { return r.level < level; });
      std::reverse(from, to);
      from = to == runs->end() ? to : to + 1;
    }
  return true;
}

bool Shape(const Shaper& s, const std::vector<char32_t>& points, const std::vector<Face*>& faces,
           std::vector<PlacedGlyph>* glyphs) {
  std::vector<Run> runs;
  if (!VisualRuns(s, points, WithMarksOnTheirLetters(s, points, faces), &runs)) return false;
  hb_buffer_t* buffer = s.bufferCreate();
  FT_Pos pen = 0;
  for (const Run& run : runs) {
    s.bufferClear(buffer);
    // The whole text goes in as context, so letters join across the runs' ends.
    s.bufferAdd(buffer, reinterpret_cast<const uint32_t*>(points.data()), int(points.size()),
                unsigned(run.start), int(run.end - run.start));
    s.bufferSetDirection(buffer, run.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    s.bufferSetScript(buffer, run.script);
    s.bufferGuessProperties(buffer);
    hb_font_t* font = ShaperFontOf(s, *run.face);
    if (!font) {
      s.bufferDestroy(buffer);
      return false;
    }
    s.shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = s.bufferInfos(buffer, &count);
    const hb_glyph_position_t* positions = s.bufferPositions(buffer, &count);
    for (unsigned i = 0; i < count; ++i) {
      glyphs->push_back(PlacedGlyph{run.face, infos[i].codepoint, pen + positions[i].x_offset,
                                    positions[i].y_offset, positions[i].x_advance,
                                    infos[i].cluster});
      pen += positions[i].x_advance;
    }
  }
  s.bufferDestroy(buffer);
  return true;
}

}  // namespace

bool NeedsShaping(const std::vector<char32_t>& points) {
  return std::any_of(points.begin(), points.end(), [](char32_t c) {
    return c >= 0x0590 &&
           std::any_of(std::begin(ShapedBlocks), std::end(ShapedBlocks),
                       [c](auto block) { return c >= block.first && c <= block.second; });
  });
}

std::vector<PlacedGlyph> PlaceGlyphs(const std::vector<char32_t>& points,
                                     const std::vector<Face*>& faces) {
  std::vector<PlacedGlyph> glyphs;
  glyphs.reserve(points.size());
  if (NeedsShaping(points))
    if (const Shaper* shaper = LoadShaper(); shaper && Shape(*shaper, points, faces, &glyphs))
      return glyphs;
  glyphs.clear();
  FT_Pos pen = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const FT_UInt index = IndexOf(*faces[i], points[i]);
    const FT_Pos advance = GlyphOf(*faces[i], index).advance;
    glyphs.push_back(PlacedGlyph{faces[i], index, pen, 0, advance, i});
    pen += advance;
  }
  return glyphs;
}
