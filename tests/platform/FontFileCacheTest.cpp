// The face file that fontconfig chose is remembered in the device's cache folder, so a
// later start opens it without asking fontconfig; the memory must never outlive a
// change of fontconfig's configuration, nor point at a file that is gone.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Device.h"
#include "platform/drawing/src/FontCache.h"
#include "platform/Gdi.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

const std::u16string Sample = u"Wiiiiiiiii";

class FontFileCache : public ::testing::Test {
 protected:
  fs::path CacheFile() const { return Folder() / "cache" / "fonts.cache"; }
  fs::path Folder() const { return folder_.Path(); }

  // As a new run would: starts a device with the cache folder, measures the sample in
  // the bold default face (the display's), stops it and forgets every face.
  int BoldWidth() {
    DeviceConfig config;
    config.cacheFolder = (Folder() / "cache").string();
    config.names.program = "vexocalc";  // begins the lines the runtime says
    EXPECT_TRUE(DeviceStart(config));
    LOGFONTW lf{};
    lf.lfHeight = -30;
    lf.lfWeight = FW_BOLD;
    HFONT font = CreateFontIndirectW(&lf);
    HDC screen = GetDC(nullptr);
    HFONT previous = SelectObject(screen, font);
    SIZE size{};
    GetTextExtentExPointW(screen, Sample.c_str(), int(Sample.size()), 0, nullptr, nullptr, &size);
    SelectObject(screen, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    DeviceStop();
    FontCacheClear();
    return size.cx;
  }

  std::string Read() const {
    std::ifstream in(CacheFile());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void Write(const std::string& text) const { std::ofstream(CacheFile()) << text; }
  // The cache with every remembered face file replaced by `file` of the same folder.
  std::string WithFace(const std::string& file) const {
    std::string text = Read();
    size_t tab = text.rfind('\t');
    size_t slash = text.rfind('/');
    EXPECT_NE(tab, std::string::npos);
    return text.substr(0, slash + 1) + file + "\n";
  }

  TempFolder folder_{"vexo-fontcache"};
};

TEST_F(FontFileCache, RemembersTheChoiceAndUsesItWhileFontconfigIsUnchanged) {
  int fromFontconfig = BoldWidth();
  ASSERT_GT(fromFontconfig, 0);
  ASSERT_NE(Read().find("DejaVuSans-Bold.ttf"), std::string::npos) << Read();
  EXPECT_EQ(fs::status(CacheFile().parent_path()).permissions() & fs::perms::all,
            fs::perms::owner_all);

  // A start that believes the cache opens what it names: here a wider face.
  Write(WithFace("DejaVuSansMono-Bold.ttf"));
  EXPECT_GT(BoldWidth(), fromFontconfig);
}

TEST_F(FontFileCache, IsIgnoredWhenStaleGoneOrDamaged) {
  int fromFontconfig = BoldWidth();
  std::string mono = WithFace("DejaVuSansMono-Bold.ttf");
  const struct {
    const char* what;
    std::string cache;
  } cases[] = {
      {"fontconfig's configuration changed since",
       mono.substr(0, mono.find('\n') + 1) + "0.0:0;" + mono.substr(mono.find('\n') + 1)},
      {"the remembered file is gone", WithFace("NoSuchFace.ttf")},
      {"another program's file", "not a cache\n" + mono},
      {"cut short", mono.substr(0, mono.size() / 2)},
  };
  for (const auto& c : cases) {
    Write(c.cache);
    EXPECT_EQ(BoldWidth(), fromFontconfig) << c.what;
  }
}

// A remembered file that no longer opens as a font (cut, replaced) would blank every
// text on every start: it is said once, and fontconfig's choice takes its place.
TEST_F(FontFileCache, AFileThatNoLongerOpensAsAFontIsReplacedByTheNextChoice) {
  int fromFontconfig = BoldWidth();
  const std::string cut = (Folder() / "cut.ttf").string();
  std::ofstream(cut) << "\0\1\0\0 no longer a font";
  std::string text = Read();
  Write(text.substr(0, text.rfind('\t') + 1) + cut + "\n");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(BoldWidth(), fromFontconfig);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "vexocalc: the font file " + cut + " does not open as a font; using the next one\n");
  EXPECT_EQ(Read(), text) << "the cache still names the broken file";
}

TEST_F(FontFileCache, NothingIsWrittenWithoutACacheFolder) {
  DeviceConfig config;
  ASSERT_TRUE(DeviceStart(config));
  LOGFONTW lf{};
  lf.lfWeight = FW_BOLD;
  HFONT font = CreateFontIndirectW(&lf);
  HDC screen = GetDC(nullptr);
  HFONT previous = SelectObject(screen, font);
  SIZE size{};
  EXPECT_TRUE(GetTextExtentExPointW(screen, u"1", 1, 0, nullptr, nullptr, &size));
  SelectObject(screen, previous);
  DeleteObject(font);
  ReleaseDC(nullptr, screen);
  DeviceStop();
  EXPECT_FALSE(fs::exists(Folder() / "cache"));
}

}  // namespace
