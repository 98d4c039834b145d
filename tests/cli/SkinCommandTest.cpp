// `vexocalc skin check` as skin authors run it: the bundled skins pass with every
// sample dictionary, and a display made too narrow for a message fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/SkinCommand.h"
#include "platform/Device.h"
#include "skin/Skin.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Runs the skin check in-process on the skins and dictionaries of the source tree and checks its
// exit status and report. The failing case is made from a skin that passes: the portrait skin is
// decoded, part of its display region is blanked in the key map, and the result is written as a
// BMP for the check to load. The other tests cover unusable arguments, an unreadable dictionary
// and one in UTF-8.
const fs::path Data = fs::path(VEXOCALC_SOURCE_DIR) / "data";

// Returns the exit status and overwrites *out with the report followed by the errors. The two are
// joined afterwards, so their order in *out does not tell which was printed first.
int Check(std::vector<std::string> args, std::string* out) {
  args.insert(args.begin(), "check");
  std::ostringstream o, e;
  int status = RunSkinCommand(args, o, e);
  *out = o.str() + e.str();
  return status;
}

// Gives two arguments per language, 12 in all; the bundled skins test counts on that number.
std::vector<std::string> WithDictionaries() {
  std::vector<std::string> args;
  for (const char* language : {"de", "fr", "es", "nl", "ja", "ar"})
    args.insert(
        args.end(),
        {"--dictionary",
         (Data / "dictionaries" / ("Calculator_eng." + std::string(language) + ".txt")).string()});
  return args;
}

// The portrait skin as a 24-bit BMP whose display region starts `narrower`
// columns further right.
std::string NarrowedPortraitSkin(int narrower) {
  // The device has to be started before the skin is loaded, as its bundledRoot is where the
  // \Windows path leads.
  DeviceConfig config;
  config.host = HostKind::Headless;
  config.bundledRoot = (Data / "device").string();
  EXPECT_TRUE(DeviceStart(config));
  auto skin = std::make_unique<Skin>();  // gone before the device that made its image
  EXPECT_TRUE(skin->LoadSkinImage(u"\\Windows\\VexoCalc_P.gif"));
  RECT d{};
  // Key code 'e' stands for the display region here. The rectangle counts columns within one
  // panel, so 2 * p is added below to reach the key map.
  skin->KeyRect('e', &d);
  DecodedSkin file;  // its key map panel too, which the skin keeps as key codes
  ImageFileStamp stamp;
  EXPECT_TRUE(DecodeSkinFile(u"\\Windows\\VexoCalc_P.gif", file, stamp));
  const int p = skin->PanelWidth(), w = 3 * p, h = file.faces.height;
  // BMP rows are padded to a multiple of 4 bytes: a width of 15 pixels takes 45 bytes and gets a
  // stride of 48.
  const int stride = (w * 3 + 3) / 4 * 4;
  // The zero fill also supplies the header fields not set below, such as compression 0 for plain
  // pixels, and the row padding.
  std::string bmp(54 + size_t(stride) * h, '\0');
  auto put32 = [&bmp](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = char(v >> (8 * i));
  };
  bmp[0] = 'B', bmp[1] = 'M';
  // A 14-byte file header and a 40-byte info header put the pixels at offset 54. The positive
  // height means the rows are stored bottom-up.
  put32(2, uint32_t(bmp.size())), put32(10, 54), put32(14, 40), put32(18, uint32_t(w)),
      put32(22, uint32_t(h));
  bmp[26] = 1, bmp[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const SkinBitmap& panels = x < 2 * p ? file.faces : file.keyMap;
      // Columns below 2 * p come from the faces, the rest from the key map, where the remainder
      // starts again at 0: x = 2 * p + 5 reads key map column 5.
      const BYTE* from = panels.pixels + size_t(y) * panels.stride + size_t(x % (2 * p)) * 3;
      char* to = bmp.data() + 54 + size_t(h - 1 - y) * stride + size_t(x) * 3;
      // Blanks the key map only, so the faces look the same. With narrower = 14, columns d.left to
      // d.left + 13 go, on rows d.top to d.bottom inclusive.
      const bool cut =
          x >= 2 * p + d.left && x < 2 * p + d.left + narrower && y >= d.top && y <= d.bottom;
      for (int c = 0; c < 3; ++c) to[c] = cut ? 0 : char(from[c]);
    }
  // The pixels are read up to the end of the loop above, so the bitmaps can be released only now.
  file.faces.Release();
  file.keyMap.Release();
  skin.reset();
  DeviceStop();
  return bmp;
}

TEST(SkinCommand, TheBundledSkinsPassWithEverySampleDictionary) {
  std::vector<std::string> args = WithDictionaries();
  for (const fs::directory_entry& entry : fs::directory_iterator(Data / "device/Windows"))
    if (entry.path().extension() == ".gif") args.push_back(entry.path().string());
  // An ASSERT, because the count of 6 below means something only if six skins were passed.
  ASSERT_EQ(args.size(), 12u + 6u);
  std::string out;
  EXPECT_EQ(Check(args, &out), 0) << out;
  size_t fits = 0;
  for (size_t at = 0; (at = out.find("21 messages fit whole", at)) != std::string::npos; ++at)
    ++fits;
  EXPECT_EQ(fits, 6u) << out;
}

TEST(SkinCommand, ADisplayTooNarrowForAMessageFails) {
  // 226 columns less 14: twelve digits (204 pixels) still fit, "Result too large"
  // (212) no longer leaves two columns to spare.
  const fs::path file = fs::path(::testing::TempDir()) / "vexo-narrow-VexoCalc_P.bmp";
  { std::ofstream(file, std::ios::binary) << NarrowedPortraitSkin(14); }
  std::string out;
  EXPECT_EQ(Check({file.string()}, &out), 1) << out;
  EXPECT_NE(out.find("12 bold digits 204 px: fit"), std::string::npos) << out;
  // 212 less the 2 spare columns leaves 210: the message at 212 is too wide, the digits at 204 are
  // not.
  EXPECT_NE(out.find("message \"Result too large\" (English) is 212 px, the display 212 px less 2"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("FAILED"), std::string::npos);

  // With the dictionaries the widest translation is named too.
  std::vector<std::string> args = WithDictionaries();
  args.push_back(file.string());
  EXPECT_EQ(Check(args, &out), 1);
  EXPECT_NE(out.find("\"Desbordamiento\""), std::string::npos) << out;
  // A shorter translation stays out of the report, which shows that it does not just list them
  // all.
  EXPECT_EQ(out.find("\"Overloop\""), std::string::npos) << out;
  // The file is in the shared temporary directory, not a TempFolder, so the test removes it
  // itself.
  fs::remove(file);
}

TEST(SkinCommand, ADictionaryThatCannotBeReadIsAnError) {
  std::string out;
  EXPECT_EQ(Check({"--dictionary", "/nonexistent/Calculator_eng.txt",
                   (Data / "device/Windows/VexoCalc_P.gif").string()},
                  &out),
            1);
  EXPECT_NE(out.find("cannot be read as a dictionary"), std::string::npos) << out;
  // Bad usage, a missing file name or an unknown option, gives 2; a dictionary that was named but
  // cannot be read gives 1.
  EXPECT_EQ(Check({"--dictionary"}, &out), 2);
  EXPECT_EQ(Check({"--bogus", (Data / "device/Windows/VexoCalc_P.gif").string()}, &out), 2);
}

TEST(SkinCommand, ADictionaryInUtf8IsCheckedAndSaidToBeUtf8) {
  TempFolder folder{"vexo-skin-check"};
  const fs::path file = folder.Path() / "Calculator_eng.txt";
  // C3 A9 is é in UTF-8, written without a byte-order mark. The stream is a temporary, so the file
  // is closed before the check reads it.
  std::ofstream(file, std::ios::binary) << "Error|\xC3\xA9tat\r\n";
  std::string out;
  EXPECT_EQ(
      Check({"--dictionary", file.string(), (Data / "device/Windows/VexoCalc_P.gif").string()},
            &out),
      0)
      << out;
  EXPECT_NE(out.find(file.string() +
                     ": this file looks like UTF-8; save it as UTF-16 with its byte-order mark\n"),
            std::string::npos)
      << out;
}

}  // namespace
