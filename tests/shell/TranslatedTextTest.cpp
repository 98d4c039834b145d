// A dictionary in a script the default face lacks is readable on the face and in
// the menu bar: with a CJK font on the desktop, the Japanese sample's button and
// error message are that font's glyphs, not the boxes of characters no font has.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "AppFixture.h"

namespace {

class TranslatedTextTest : public AppFixture {
 protected:
  // The screen's pixels after an error, with this dictionary of the user's own.
  std::vector<uint32_t> ErrorScreenWith(const std::string& dictionary) {
    Stop();
    std::filesystem::create_directories(TempDir() + "/Windows");
    std::ofstream(TempDir() + "/Windows/Calculator_eng.txt", std::ios::binary) << dictionary;
    DeviceConfig config = Config();
    config.userRoot = TempDir();
    EXPECT_TRUE(Start(config));
    Run("type 1/0=\n");
    int w = 0, h = 0;
    return DeviceScreen(&w, &h);
  }
  // How many pixels of two screens differ in the rows from top to bottom.
  static long Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int top,
                        int bottom) {
    int w = 0, h = 0;
    DeviceScreen(&w, &h);
    long differing = 0;
    for (size_t i = size_t(top) * w; i < size_t(bottom) * w; ++i) differing += a[i] != b[i];
    return differing;
  }
};

std::string Utf16(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : text) bytes += {char(unit & 0xFF), char(unit >> 8)};
  return bytes;
}

TEST_F(TranslatedTextTest, AJapaneseMenuBarAndMessageAreNotBoxes) {
  if (std::system("fc-list :charset=7de8 | grep -q .") != 0)
    GTEST_SKIP() << "needs a CJK font (fonts-wqy-microhei, fonts-noto-cjk)";
  std::ifstream in(std::string(VEXOCALC_SOURCE_DIR) + "/data/dictionaries/Calculator_eng.ja.txt",
                   std::ios::binary);
  const std::string japanese((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  ASSERT_FALSE(japanese.empty());
  const std::vector<uint32_t> readable = ErrorScreenWith(japanese);
  ASSERT_EQ(Run("menubar\nshow\n"), "\u7DE8\u96C6\n\u30A8\u30E9\u30FC\n");
  RECT window{}, display{};
  GetWindowRect(MainWindow(), &window);
  TheSkin.KeyRect('e', &display);
  int w = 0, h = 0;
  DeviceScreen(&w, &h);
  // The same texts in characters no font has: boxes of the default face.
  const std::vector<uint32_t> boxes =
      ErrorScreenWith(Utf16(u"Edit|\uE000\uE001\r\nError|\uE000\uE001\uE002\r\n"));
  EXPECT_GT(Differing(readable, boxes, window.bottom, h), 0);
  EXPECT_GT(Differing(readable, boxes, window.top + display.top, window.top + display.bottom), 0);
}

}  // namespace
