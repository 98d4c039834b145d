// Start-up as the program runs it: the main window, the menu bar, the skin.
#include "AppFixture.h"

using StartupTest = AppFixture;

TEST_F(StartupTest, MainWindowEndsWhereTheMenuBarBegins) {
  Start();
  ASSERT_NE(MenuBar, nullptr);
  RECT main{}, bar{};
  GetWindowRect(MainWindow(), &main);
  GetWindowRect(MenuBar, &bar);
  EXPECT_EQ(main.left, 0);
  EXPECT_EQ(main.top, DeviceBarHeight());
  EXPECT_EQ(main.right, 240);
  EXPECT_EQ(main.bottom, bar.top);
  EXPECT_EQ(bar.bottom - bar.top, DeviceBarHeight());
}

TEST_F(StartupTest, FaceIsPaintedFromTheSkin) {
  Start();
  DevicePump(0);
  int width = 0, height = 0;
  std::vector<uint32_t> screen = DeviceScreen(&width, &height);
  ASSERT_EQ(width, 240);
  RECT main{};
  GetWindowRect(MainWindow(), &main);
  // A face pixel away from the display and the keys' legends shows the normal panel.
  RECT seven{};
  ASSERT_TRUE(TheSkin.KeyRect('7', &seven));
  int x = seven.left + 1, y = seven.top + 1;
  uint32_t shown = screen[size_t((main.top + y) * width + x)];
  const BYTE* pixel = TheSkin.image.pixels + y * TheSkin.image.stride + 3 * x;
  EXPECT_EQ(shown, (uint32_t(pixel[2]) << 16) | (uint32_t(pixel[1]) << 8) | pixel[0]);
}

TEST_F(StartupTest, RotationReloadsTheSkinForTheNewShape) {
  Start();
  int portraitWidth = TheSkin.panelWidth;
  Run("rotate\n");
  EXPECT_NE(TheSkin.panelWidth, portraitWidth);
  RECT main{};
  GetWindowRect(MainWindow(), &main);
  EXPECT_EQ(main.right, 320);
  EXPECT_EQ(Run("type 6*7=\ndisplay\n"), "42.\n");
}

TEST_F(StartupTest, NoSkinEndsStartUp) {
  DeviceConfig config = Config();
  config.bundledRoot.clear();
  config.userRoot = TempDir();
  EXPECT_FALSE(Start(config));
  EXPECT_EQ(MainWindow(), nullptr);
}
