// Skin files from strangers: whatever sits where the skin should be, the program
// either runs on it or takes its skin error path at once and in bounded memory (in a
// headless run: the message, no program started, exit 1).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "reliability/Program.h"

namespace fs = std::filesystem;

namespace {

constexpr char SkinError[] = "Cannot load the skin file:\n\\Windows\\VexoCalc_P.gif";
// Far above a start on a bad skin (tens of milliseconds), far below a decoder that
// has started on a picture of gigabytes.
constexpr double QuickSeconds = 3.0;
constexpr long BoundedRssKb = 256 * 1024;

std::string BundledSkin() { return ReadFile(BundledWindows() + "/VexoCalc_P.gif"); }

void Le16(std::string& s, unsigned v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}

// A GIF whose screen and first image both claim 65535 x 65535, with a few bytes of
// picture data after them.
std::string HugeGif() {
  std::string g = "GIF89a";
  Le16(g, 65535);
  Le16(g, 65535);
  g += "\x80";  // global colour table of two entries
  g += std::string("\0\0", 2);
  g += std::string("\0\0\0\xFF\xFF\xFF", 6);
  g += ',';
  Le16(g, 0);
  Le16(g, 0);
  Le16(g, 65535);
  Le16(g, 65535);
  g += '\0';
  g += "\x02\x02\x4C\x01";
  g += std::string("\0;", 2);
  return g;
}

std::string HugePng() {
  std::string p = "\x89PNG\r\n\x1A\n";
  p += std::string("\0\0\0\x0DIHDR\0\0\xFF\xFF\0\0\xFF\xFF\x08\x02\0\0\0", 21);
  p += std::string("\0\0\0\0", 4);  // CRC, not checked before the size is
  p += std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
  return p;
}

std::string HugeBmp() {
  std::string b = MakeBmp(2, 2, {0, 0, 0, 0});
  b[18] = b[19] = '\xFF';  // width 65535
  b[22] = b[23] = '\xFF';  // height 65535
  return b;
}

// A PNG whose second chunk claims 63008 bytes in a file of a few dozen: a reader that
// ignores short reads sees the chunk header again and again.
std::string OverlongChunkPng() {
  std::string p = "\x89PNG\r\n\x1A\n";
  p += std::string("\0\0\0\x0DIHDR\0\0\0\x5A\0\0\0\x14\x04\x03\0\0\0\xFF\xD4\x37\x2D", 25);
  p += std::string(
      "\0\0\xF6\x20"
      "cHRM\0\0\x7A\x26\0\0\x80\x84",
      16);
  return p;
}

struct BadSkin {
  const char* name;
  std::function<void(const std::string& skinPath)> make;
};

class BadSkinTest : public ::testing::TestWithParam<BadSkin> {};

TEST_P(BadSkinTest, ReportsStartsNothingAndExitsOneAtOnce) {
  Sandbox box;
  std::string skin = box.Windows() + "/VexoCalc_P.gif";
  std::string fallback = box.Windows() + "/calc.exe";
  box.InstallRecorder(fallback);
  GetParam().make(skin);

  RunResult r = box.Headless({"--keys", "1+1="});
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.out, "") << "the calculator ran on a skin it could not load";
  EXPECT_NE(r.err.find(SkinError), std::string::npos) << r.err;
  EXPECT_LT(r.seconds, QuickSeconds);
  if (MemoryIsMeasured()) {
    EXPECT_LT(r.maxRssKb, BoundedRssKb);
  }
  EXPECT_EQ(box.WaitForRecord(fallback), "") << "a headless run started the fallback program";
  RecordProperty("seconds", std::to_string(r.seconds));
  RecordProperty("max_rss_kb", std::to_string(r.maxRssKb));
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadSkinTest,
    ::testing::Values(
        BadSkin{"Missing", [](const std::string&) {}},
        BadSkin{"Empty", [](const std::string& p) { WriteFile(p, ""); }},
        BadSkin{"OnlyTheSignature", [](const std::string& p) { WriteFile(p, "GIF89a"); }},
        BadSkin{"TruncatedHeader",
                [](const std::string& p) { WriteFile(p, BundledSkin().substr(0, 100)); }},
        BadSkin{"TruncatedPicture",
                [](const std::string& p) {
                  std::string gif = BundledSkin();
                  WriteFile(p, gif.substr(0, gif.size() / 2));
                }},
        BadSkin{"CorruptPicture",
                [](const std::string& p) {
                  // The LZW code size byte after the image descriptor, made impossible.
                  std::string gif = BundledSkin();
                  size_t descriptor = gif.find(',', 13 + 3 * 256);
                  ASSERT_NE(descriptor, std::string::npos);
                  gif[descriptor + 10] = '\x7F';
                  WriteFile(p, gif);
                }},
        BadSkin{"NoImageFormat",
                [](const std::string& p) { WriteFile(p, std::string(4096, '\x5A')); }},
        BadSkin{"HugeGif", [](const std::string& p) { WriteFile(p, HugeGif()); }},
        BadSkin{"HugePng", [](const std::string& p) { WriteFile(p, HugePng()); }},
        BadSkin{"HugeBmp", [](const std::string& p) { WriteFile(p, HugeBmp()); }},
        BadSkin{"PngChunkPastTheEnd",
                [](const std::string& p) { WriteFile(p, OverlongChunkPng()); }},
        BadSkin{"Folder", [](const std::string& p) { fs::create_directory(p); }},
        BadSkin{"Fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        BadSkin{"SymlinkToDevZero",
                [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
        BadSkin{"DanglingSymlink",
                [](const std::string& p) { fs::create_symlink(p + ".gone", p); }}),
    [](const ::testing::TestParamInfo<BadSkin>& info) { return std::string(info.param.name); });

// ---- Skins that load but lack parts of their key map ----

constexpr int Panel = 240;
constexpr int Height = 320;

struct Rect {
  int left, top, right, bottom;  // right and bottom exclusive
};

struct Paint {
  Rect where;
  uint32_t color;
};

uint32_t Rgb(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

// Three panels: a grey face, a darker pressed face (its bottom-right pixel, white,
// is the text colour) and a black key map with the given regions painted.
std::string SkinWith(const std::vector<Paint>& keyMap) {
  std::vector<uint32_t> pixels(size_t(3 * Panel) * Height);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Panel; ++x) {
      pixels[size_t(y) * 3 * Panel + size_t(x)] = Rgb(0xC0, 0xC0, 0xC0);
      pixels[size_t(y) * 3 * Panel + size_t(Panel + x)] = Rgb(0x60, 0x60, 0x60);
    }
  pixels[size_t(Height - 1) * 3 * Panel + size_t(2 * Panel - 1)] = Rgb(0xFF, 0xFF, 0xFF);
  for (const Paint& p : keyMap)
    for (int y = p.where.top; y < p.where.bottom; ++y)
      for (int x = p.where.left; x < p.where.right; ++x)
        pixels[size_t(y) * 3 * Panel + size_t(2 * Panel + x)] = p.color;
  return MakeBmp(3 * Panel, Height, pixels);
}

const Paint Display{{10, 10, 230, 60}, Rgb(248, 248, 16)};
const Paint Seven{{10, 100, 60, 150}, Rgb(48, 16, 128)};
const Paint Plus{{70, 100, 120, 150}, Rgb(32, 216, 240)};
const Paint Equals{{130, 100, 180, 150}, Rgb(248, 216, 120)};

struct PartialSkin {
  const char* name;
  std::vector<Paint> keyMap;
  const char* script;
  const char* out;
};

class PartialSkinTest : public ::testing::TestWithParam<PartialSkin> {};

TEST_P(PartialSkinTest, RunsAndMissingKeysDoNothing) {
  Sandbox box;
  box.InstallRecorder(box.Windows() + "/calc.exe");
  // The format is told by the first bytes, not the name.
  WriteFile(box.Windows() + "/VexoCalc_P.gif", SkinWith(GetParam().keyMap));
  RunResult r = box.Headless({"--script", "-"}, GetParam().script);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("Cannot load"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, GetParam().out);
  EXPECT_FALSE(FileExists(box.Windows() + "/calc.exe.ran"));
}

// Taps at the centres of the painted regions (35,125), (95,125), (155,125), the
// display (120,35) and an unpainted point (200,250).
constexpr char Taps[] =
    "down 35 125\nup\ndown 95 125\nup\ndown 35 125\nup\ndown 155 125\nup\n"
    "down 120 35\nup\ndown 200 250\nup\ndisplay\ntype 2*3=\ndisplay\nshow\n";

INSTANTIATE_TEST_SUITE_P(
    KeyMaps, PartialSkinTest,
    ::testing::Values(
        PartialSkin{"Complete", {Display, Seven, Plus, Equals}, Taps, "14.\n6.\n6.\n"},
        PartialSkin{"NoDisplay", {Seven, Plus, Equals}, Taps, "14.\n6.\n6.\n"},
        PartialSkin{"NoKeys", {}, Taps, "0.\n6.\n6.\n"},
        // Red 8 away from '7' is no key; 7 away from '+' and '=' still is.
        PartialSkin{"NearMissColours",
                    {Display,
                     {Seven.where, Rgb(56, 16, 128)},
                     {Plus.where, Rgb(25, 223, 247)},
                     {Equals.where, Rgb(255, 209, 113)}},
                    Taps,
                    "0.\n6.\n6.\n"},
        PartialSkin{
            "OnlyTheDisplay", {Display}, "type 1/0=\nshow\ntype c\ndisplay\n", "Error\n0.\n"}),
    [](const ::testing::TestParamInfo<PartialSkin>& info) { return std::string(info.param.name); });

}  // namespace
