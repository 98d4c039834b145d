// What the faces drew is remembered in the device's cache folder, so a later start
// draws the same pixels without reading a face file (and without FreeType); a face
// file that changed, and a cache file that is broken anywhere, are read afresh.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Device.h"
#include "platform/drawing/src/FontCache.h"
#include "platform/drawing/src/FontFace.h"
#include "platform/Gdi.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr int Width = 240, Height = 40, Size = -20;

struct Drawn {
  std::vector<COLORREF> pixels;
  bool readFile = false;  // the face's file was read in the run
};

class GlyphCache : public ::testing::Test {
 protected:
  fs::path CacheFile() const { return folder_.Path() / "cache" / "glyphs.cache"; }

  // As a run of the program: a device with the cache folder draws the text in the
  // bold default face, then stops (which remembers the glyphs) and forgets every face.
  Drawn Run(const std::u16string& text) {
    DeviceConfig config;
    config.cacheFolder = (folder_.Path() / "cache").string();
    config.names.program = "vexocalc";
    EXPECT_TRUE(DeviceStart(config));
    LOGFONTW lf{};
    lf.lfHeight = Size;
    lf.lfWeight = FW_BOLD;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, Width, Height);
    HBITMAP previousBitmap = SelectObject(dc, bitmap);
    HFONT font = CreateFontIndirectW(&lf);
    HFONT previousFont = SelectObject(dc, font);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    RECT all{0, 0, Width, Height};
    FillRect(dc, &all, white);
    DeleteObject(white);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), int(text.size()), &all, DT_LEFT | DT_SINGLELINE);
    Drawn drawn;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) drawn.pixels.push_back(GetPixel(dc, x, y));
    Face* face = OpenSizedFace(MatchFaceFile(KeyOf(lf), {}), Size, 0);
    drawn.readFile = face && face->ft;
    SelectObject(dc, previousFont);
    DeleteObject(font);
    SelectObject(dc, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DeviceStop();
    FontCacheClear();
    return drawn;
  }

  std::string Read() const {
    std::ifstream in(CacheFile(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  void Write(const std::string& bytes) const {
    std::ofstream(CacheFile(), std::ios::binary | std::ios::trunc) << bytes;
  }

  void TearDown() override {
    DeviceStop();
    FontCacheClear();
  }

  TempFolder folder_{"vexo-glyphs"};
};

TEST_F(GlyphCache, ALaterRunDrawsTheSamePixelsWithoutReadingTheFace) {
  const Drawn first = Run(u"Calculator 12:34");
  EXPECT_TRUE(first.readFile);
  ASSERT_TRUE(fs::exists(CacheFile()));
  const Drawn again = Run(u"Calculator 12:34");
  EXPECT_FALSE(again.readFile);
  EXPECT_EQ(again.pixels, first.pixels);
  // Every digit is remembered with a face that was read: a new minute or entry needs
  // no read either.
  EXPECT_FALSE(Run(u"567890.-").readFile);
  // A character never drawn reads the face, and is remembered from then on.
  const Drawn cyrillic = Run(u"Жук");
  EXPECT_TRUE(cyrillic.readFile);
  const Drawn cyrillicAgain = Run(u"Жук");
  EXPECT_FALSE(cyrillicAgain.readFile);
  EXPECT_EQ(cyrillicAgain.pixels, cyrillic.pixels);
}

TEST_F(GlyphCache, ABrokenCacheFileIsReadAsNone) {
  const Drawn first = Run(u"42");
  const std::string whole = Read();
  ASSERT_GT(whole.size(), 64u);
  const size_t header = whole.find('\n') + 1;
  std::string huge = whole;
  for (size_t i = header; i < header + 4; ++i) huge[i] = '\xFF';  // the first path's length
  std::string otherProgram = whole;
  otherProgram[0] = 'X';
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"the header only", whole.substr(0, header)},
      {"cut in the middle", whole.substr(0, whole.size() / 2)},
      {"cut a byte short", whole.substr(0, whole.size() - 1)},
      {"a count beyond the file", huge},
      {"another program's", otherProgram},
      {"a byte more", whole + "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.bytes);
    const Drawn drawn = Run(u"42");
    EXPECT_TRUE(drawn.readFile);
    EXPECT_EQ(drawn.pixels, first.pixels);
  }
}

TEST_F(GlyphCache, AFaceFileThatChangedIsReadAgain) {
  DeviceConfig config;
  config.cacheFolder = (folder_.Path() / "cache").string();
  ASSERT_TRUE(DeviceStart(config));
  LOGFONTW lf{};
  lf.lfHeight = Size;
  const FaceChoice system = MatchFaceFile(KeyOf(lf), {});
  ASSERT_FALSE(system.path.empty());
  const fs::path copy = folder_.Path() / "face.ttf";
  fs::copy_file(system.path, copy);
  const FaceChoice file{copy.string(), system.index};
  auto opened = [&] {
    Face* face = OpenSizedFace(file, Size, 0);
    EXPECT_NE(face, nullptr);
    if (face) GlyphOf(*face, IndexOf(*face, U'A'));
    return face && face->ft;
  };
  EXPECT_TRUE(opened());
  RememberFontGlyphs();
  FontCacheClear();
  EXPECT_FALSE(opened()) << "remembered";
  // The same bytes with another time: the face is read again.
  const timespec later[2] = {{0, UTIME_OMIT}, {time(nullptr) + 60, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, copy.c_str(), later, 0), 0);
  FontCacheClear();
  EXPECT_TRUE(opened());
}

}  // namespace
