// Right-to-left and joined scripts are drawn with the glyphs, and in the order, that
// HarfBuzz's own shaping tool gives for the same face, text and direction; a text of
// both directions is laid out in its Unicode bidirectional order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/drawing/src/FontFallback.h"
#include "platform/drawing/src/TextShaping.h"
#include "platform/Utf8.h"
#include "tests/platform/DrawingFixture.h"

namespace {

// What `hb-shape` prints for a face file and a text in one direction: "[12|34|56]".
std::string HbShape(const std::string& font, const std::string& text, const char* direction) {
  const std::string command =
      "hb-shape --no-glyph-names --no-positions --no-clusters --direction=" +
      std::string(direction) + " '" + font + "' '" + text + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[256];
  while (pipe && fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  return out.substr(0, out.find('\n'));
}

// The glyph indices of a text as the drawing lays it out, in hb-shape's notation.
std::string DrawnGlyphs(Face& face, const LOGFONTW& lf, const std::u16string& text) {
  std::vector<char32_t> points;
  for (size_t i = 0, units = 1; i < text.size(); i += units)
    points.push_back(CodePointAt(text, i, &units));
  std::string out;
  for (const PlacedGlyph& glyph : PlaceGlyphs(points, FacesForText(face, lf, 0, points)))
    out += (out.empty() ? "[" : "|") + std::to_string(glyph.index);
  return out + "]";
}

class TextShapingTest : public DrawingDevice {};

TEST_F(TextShapingTest, GlyphsAndOrderAreHarfBuzzsInTheBidirectionalOrder) {
  if (std::system("command -v hb-shape >/dev/null") != 0) GTEST_SKIP() << "needs libharfbuzz-bin";
  LOGFONTW lf{};
  lf.lfHeight = -30;
  lf.lfWeight = FW_BOLD;
  const FaceChoice file = MatchFaceFile(KeyOf(lf), {});
  Face* face = OpenSizedFace(file, lf.lfHeight, 0);
  ASSERT_NE(face, nullptr);
  // A face for Arabic and Hebrew is the bundled default's (DejaVu Sans Bold has both).
  ASSERT_NE(IndexOf(*face, 0x05D0), 0u) << file.path;
  ASSERT_NE(IndexOf(*face, 0x0627), 0u) << file.path;
  const struct {
    std::u16string text;
    // The runs left to right, each as hb-shape shapes it.
    std::vector<std::pair<std::string, const char*>> runs;
  } cases[] = {
      {u"خطأ", {{"خطأ", "rtl"}}},
      {u"غير معرّف", {{"غير معرّف", "rtl"}}},  // a shadda on its letter
      {u"שגיאה", {{"שגיאה", "rtl"}}},
      // An Arabic paragraph with a number: the digits read left to right at its left.
      {u"العدد 123", {{"123", "ltr"}, {"العدد ", "rtl"}}},
      // A Latin paragraph with a Hebrew word: the word reversed in place.
      {u"Edit עריכה", {{"Edit ", "ltr"}, {"עריכה", "rtl"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    std::string expected;
    for (const auto& [run, direction] : c.runs) {
      std::string glyphs = HbShape(file.path, run, direction);
      ASSERT_GE(glyphs.size(), 3u);
      expected += (expected.empty() ? "" : "|") + glyphs.substr(1, glyphs.size() - 2);
    }
    EXPECT_EQ(DrawnGlyphs(*face, lf, c.text), "[" + expected + "]");
  }
}

}  // namespace
