// Live reload for skin authors: saving the skin file in use shows the new face at
// once with the calculator's state kept; a file that cannot be loaded keeps the face
// and is reported once, and the next good save is taken.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "AppFixture.h"
#include "platform/Gdi.h"
#include "tests/skin/SkinFixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path Bundled = VEXOCALC_BINARY_DIR "/share/vexocalc/device/Windows";

class SkinReloadTest : public AppFixture {
 protected:
  // The user's copy of the portrait skin, under a name of other letter case.
  void StartWithUserSkin() {
    folder_ = fs::path(TempDir()) / "user/Windows";
    fs::create_directories(folder_);
    skin_ = folder_ / "vexocalc_p.GIF";
    fs::copy_file(Bundled / "VexoCalc_P.gif", skin_, fs::copy_options::overwrite_existing);
    DeviceConfig config = Config();
    config.userRoot = (fs::path(TempDir()) / "user").string();
    ASSERT_TRUE(Start(config));
  }
  // Saves as an image program does: written beside, then moved into place.
  void SaveByRename(const fs::path& from) {
    fs::copy_file(from, folder_ / "save.tmp", fs::copy_options::overwrite_existing);
    fs::rename(folder_ / "save.tmp", skin_);
  }
  void SaveInPlace(const std::string& bytes) {
    std::ofstream out(skin_, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // The face pixel the screen shows at a point of the main window.
  static uint32_t ScreenAt(int x, int y) {
    int w = 0, h = 0;
    std::vector<uint32_t> screen = DeviceScreen(&w, &h);
    RECT window{};
    GetWindowRect(FindWindowW(u"CALC", nullptr), &window);
    return screen[size_t(window.top + y) * w + size_t(window.left + x)] & 0xFFFFFF;
  }
  static uint32_t ImageAt(int x, int y) {
    const BYTE* p = TheSkin.Image().pixels + y * TheSkin.Image().stride + x * 3;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }

  fs::path folder_, skin_;
};

TEST_F(SkinReloadTest, ASaveShowsTheNewFaceWithTheStateKept) {
  StartWithUserSkin();
  Run("type 12+3\n");
  ASSERT_EQ(TheSkin.Image().height, 309);
  RECT seven{};
  TheSkin.KeyRect('7', &seven);

  // The square skin's face is shorter and its keys lie elsewhere.
  SaveByRename(Bundled / "VexoCalc_S.gif");
  Run("wait 10\n");
  EXPECT_EQ(TheSkin.Image().height, 220);
  RECT moved{};
  TheSkin.KeyRect('7', &moved);
  EXPECT_NE(moved.top, seven.top);
  EXPECT_EQ(ScreenAt(moved.left + 3, moved.top + 3), ImageAt(moved.left + 3, moved.top + 3));
  EXPECT_EQ(Display(), "3.\n");
  EXPECT_EQ(Run("type =\ndisplay\n"), "15.\n");

  SaveByRename(Bundled / "VexoCalc_P.gif");
  Run("wait 10\n");
  EXPECT_EQ(TheSkin.Image().height, 309);
}

TEST_F(SkinReloadTest, ABadSaveKeepsTheFaceAndIsReportedOnce) {
  StartWithUserSkin();
  std::ifstream in(Bundled / "VexoCalc_S.gif", std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  testing::internal::CaptureStderr();
  SaveInPlace(good.substr(0, good.size() / 2));  // half written
  Run("wait 10\n");
  SaveInPlace("not a picture");
  Run("wait 10\n");
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("cannot be loaded"), std::string::npos) << said;
  EXPECT_TRUE(TheSkin.HasImage());
  EXPECT_EQ(TheSkin.Image().height, 309);
  EXPECT_EQ(Run("type 7\ndisplay\n"), "7.\n");

  SaveInPlace(good);
  Run("wait 10\n");
  EXPECT_EQ(TheSkin.Image().height, 220);
}

// A key map whose colours moved (a re-saved palette) decodes well but would give a
// face on which no key works: it is refused like a file that cannot be loaded.
TEST_F(SkinReloadTest, ASaveWithoutDisplayOrKeysIsRefusedAndSaysWhy) {
  struct Case {
    const char* keys;  // codes painted in the key map, each a region of its own
    const char* why;
  };
  const Case cases[] = {
      {"", "no display area"},
      {"78+=", "no display area"},
      {"e", "no key"},
  };
  for (const Case& c : cases) {
    StartWithUserSkin();
    constexpr int P = 200, H = 150;
    Picture picture(3 * P, H, 0x808080);
    picture.Fill(2 * P, 0, 3 * P - 1, H - 1, 0);
    for (int i = 0; c.keys[i] != 0; ++i)
      picture.Fill(2 * P + 20 * i, 10, 2 * P + 20 * i + 15, 40, ColorOf(c.keys[i]));

    testing::internal::CaptureStderr();
    SaveInPlace(picture.Bmp());
    Run("wait 10\n");
    SaveInPlace(picture.Bmp());
    Run("wait 10\n");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.keys << said;
    EXPECT_NE(said.find(c.why), std::string::npos) << c.keys << said;
    EXPECT_NE(said.find("vexocalc skin check"), std::string::npos) << c.keys << said;
    EXPECT_EQ(TheSkin.Image().height, 309) << c.keys;
    EXPECT_EQ(StalePixels(), 0) << c.keys;
    EXPECT_EQ(Run("tap 7\ndisplay\n"), "7.\n") << c.keys;
    Stop();
  }
}

TEST_F(SkinReloadTest, OtherFilesOfTheFolderAreNoSave) {
  StartWithUserSkin();
  RECT before{};
  TheSkin.KeyRect('7', &before);
  fs::copy_file(Bundled / "VexoCalc_S.gif", folder_ / "VexoCalc_S.gif");
  fs::copy_file(Bundled / "VexoCalc_S.gif", folder_ / "VexoCalc_P.gif.bak");
  Run("wait 10\n");
  EXPECT_EQ(TheSkin.Image().height, 309);
}

}  // namespace
