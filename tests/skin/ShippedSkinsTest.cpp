// The bundled skins: each one loads for its screen, holds every key once, fits
// twelve bold digits in its display, and keeps its comma and indicator pictures
// out of the stylus's reach.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "shell/ProgramResources.h"
#include "skin/SkinCheck.h"
#include "SkinFixture.h"

namespace {

const std::filesystem::path Bundled = std::filesystem::path(VEXOCALC_SOURCE_DIR) / "data/device";

class ShippedSkins : public SkinDevice {
 protected:
  void StartBundled(int width, int height) {
    ResetSkin();
    DeviceStop();
    DeviceConfig config;
    config.width = width;
    config.height = height;
    config.bundledRoot = Bundled.string();
    ASSERT_TRUE(DeviceStart(config));
    DeviceSetResources(ProgramResources());
  }
};

RECT Size(const RECT& r) { return RECT{0, 0, r.right - r.left, r.bottom - r.top}; }

TEST_F(ShippedSkins, EachLoadsForItsScreenAndPassesTheCheck) {
  const struct {
    int cx, cy;
  } screens[] = {{240, 320}, {320, 240}, {240, 240}, {480, 640}, {640, 480}, {480, 480}};
  for (auto [cx, cy] : screens) {
    SCOPED_TRACE(std::to_string(cx) + "x" + std::to_string(cy));
    StartBundled(cx, cy);
    ASSERT_TRUE(LoadSkin(skin, face, dictionary, nullptr));
    SkinCheckResult r = CheckSkin(skin);
    EXPECT_TRUE(r.AllPresent());
    EXPECT_TRUE(r.DigitsFit()) << r.probeWidth << " > " << r.displayWidth;
    EXPECT_TRUE(r.strayColors.empty());
    EXPECT_TRUE(r.overlaps.empty());

    // As wide as the screen, and as high as the window's client area at least.
    const int client = cy - 2 * DeviceBarHeight();
    EXPECT_EQ(r.panelWidth, cx);
    EXPECT_GE(r.height, client);
    RECT rect[KeyCount];
    for (int i = 0; i < KeyCount; ++i) skin.KeyRect(char(ColorKeyTable[i].code), &rect[i]);
    auto at = [&](char code) { return rect[ColorEntryOf(code)]; };
    for (int i = 0; i < KeyCount; ++i) {
      const char code = char(ColorKeyTable[i].code);
      if (code == ',' || code == 'm') {
        EXPECT_GE(rect[i].top, client) << code << " can be tapped";
      } else {
        EXPECT_LE(rect[i].bottom, client) << code << " lies below the client area";
      }
    }
    EXPECT_EQ(Size(at(',')).right, Size(at('.')).right);
    EXPECT_EQ(Size(at(',')).bottom, Size(at('.')).bottom);
    EXPECT_EQ(Size(at('m')).right, Size(at('n')).right);
    EXPECT_EQ(Size(at('m')).bottom, Size(at('n')).bottom);

    // Light text on the dark display: far apart in brightness.
    const int text = GetRValue(r.textColor) + GetGValue(r.textColor) + GetBValue(r.textColor);
    EXPECT_GT(text, 3 * 200);
  }
}

TEST_F(ShippedSkins, TheFallbackLauncherIsAnExecutableScript) {
  std::filesystem::path launcher = Bundled / "Windows/calc.exe";
  struct stat info {};
  ASSERT_EQ(stat(launcher.c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IXUSR);
  EXPECT_TRUE(info.st_mode & S_IXOTH);
}

}  // namespace
