// Start-up as the program runs it: the main window, the menu bar, the skin.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

#include "AppFixture.h"
#include "shell/Application.h"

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
  const BYTE* pixel = TheSkin.Image().pixels + y * TheSkin.Image().stride + 3 * x;
  EXPECT_EQ(shown, (uint32_t(pixel[2]) << 16) | (uint32_t(pixel[1]) << 8) | pixel[0]);
}

TEST_F(StartupTest, RotationReloadsTheSkinForTheNewShape) {
  Start();
  int portraitWidth = TheSkin.PanelWidth();
  Run("rotate\n");
  EXPECT_NE(TheSkin.PanelWidth(), portraitWidth);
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

// What the user sees when no skin loads. The device under the tests is headless;
// the window's path is SkinFailure with headless false, as a desktop start calls it.
class SkinFailureTest : public AppFixture {
 protected:
  // A root with no skin and a fallback program that leaves a mark when it runs.
  DeviceConfig NoSkin() {
    DeviceConfig config = Config();
    config.bundledRoot.clear();
    config.userRoot = TempDir();
    std::filesystem::create_directories(TempDir() + "/Windows");
    std::string launcher = TempDir() + "/Windows/calc.exe";
    std::ofstream(launcher) << "#!/bin/sh\necho ran > \"$0.ran\"\n";
    std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
    return config;
  }
  bool FallbackRan() {
    for (int i = 0; i < 100 && !std::filesystem::exists(TempDir() + "/Windows/calc.exe.ran"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return std::filesystem::exists(TempDir() + "/Windows/calc.exe.ran");
  }
  int QuitCode() {
    int code = -1;
    EXPECT_FALSE(DevicePump(0, &code)) << "no quit was asked for";
    return code;
  }
};

TEST_F(SkinFailureTest, AHeadlessRunTellsStartsNothingAndQuitsWithOne) {
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(Start(NoSkin()));
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(MainWindow(), nullptr);
  EXPECT_EQ(QuitCode(), 1);
  EXPECT_FALSE(FallbackRan());
  // The message as before, then on the next line that headless starts no program,
  // then the host file tried and the way back.
  const std::string message =
      "Calculator: Error. Cannot load the skin file:\n\\Windows\\VexoCalc_P.gif\n"
      "vexocalc: a headless run does not start the fallback program\n"
      "vexocalc: the skin file tried, " +
      TempDir() + "/Windows/VexoCalc_P.gif, does not exist\n";
  EXPECT_EQ(said.rfind(message, 0), 0u) << said;
  EXPECT_NE(said.find("vexocalc settings reset SkinFolder"), std::string::npos) << said;
  EXPECT_NE(said.find("vexocalc settings reset FileType"), std::string::npos) << said;
}

// The portrait picture is kept while the landscape face is shown; its file gone at
// the rotation back, the run ends as when it is missing at start-up.
TEST_F(SkinFailureTest, ARotationBackToAFileGoneSinceEndsTheRun) {
  DeviceConfig config = NoSkin();
  for (const char* name : {"VexoCalc_P.gif", "VexoCalc_L.gif"}) {
    const std::string file = TempDir() + "/Windows/" + name;
    std::filesystem::copy_file(Config().bundledRoot + "/Windows/" + name, file);
    // Old enough for its picture to be kept.
    std::filesystem::last_write_time(
        file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  }
  ASSERT_TRUE(Start(config));
  Run("rotate\n");
  ASSERT_NE(MainWindow(), nullptr);
  std::filesystem::remove(TempDir() + "/Windows/VexoCalc_P.gif");
  ::testing::internal::CaptureStderr();
  Run("rotate\n");
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("Cannot load the skin file:\n\\Windows\\VexoCalc_P.gif\n"), std::string::npos)
      << said;
  EXPECT_EQ(QuitCode(), 1);
  EXPECT_FALSE(FallbackRan());
}

TEST_F(SkinFailureTest, TheWindowShowsTheMessageStartsTheFallbackAndQuitsWithZero) {
  ASSERT_TRUE(StartDevice(NoSkin()));
  ::testing::internal::CaptureStderr();
  SkinFailure(u"\\Windows\\VexoCalc_P.gif", false);
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(FallbackRan());
  EXPECT_EQ(QuitCode(), 0);
  EXPECT_EQ(
      said.rfind("Calculator: Error. Cannot load the skin file:\n\\Windows\\VexoCalc_P.gif\n", 0),
      0u)
      << said;
  EXPECT_EQ(said.find("headless"), std::string::npos) << said;
  DeviceStop();
}

TEST_F(SkinFailureTest, TheMessageTakesThePathLiterally) {
  // The folder holds what would be directives to a formatter; the translation has
  // a second "%s" and a "%n" of its own. Only the first "%s" is replaced, by the
  // whole path however long.
  ASSERT_TRUE(StartDevice(NoSkin()));
  TheDictionary.pairs.Add(u"Error. Cannot load the skin file:\n%s", u"Kein Skin (%n): %s / %s");
  const Text path = u"\\Skins %s and %n and %d " + Text(120, u'x') + u"\\VexoCalc_P.gif";
  ::testing::internal::CaptureStderr();
  SkinFailure(path, true);
  std::string said = ::testing::internal::GetCapturedStderr();
  std::string shown = "\\Skins %s and %n and %d " + std::string(120, 'x') + "\\VexoCalc_P.gif";
  EXPECT_NE(said.find("Calculator: Kein Skin (%n): " + shown + " / %s\n"), std::string::npos)
      << said;
  TheDictionary.pairs.Clear();
  DeviceStop();
}

TEST_F(SkinFailureTest, AFileThatIsNoPictureIsNamedAsSuch) {
  ASSERT_TRUE(StartDevice(NoSkin()));
  std::ofstream(TempDir() + "/Windows/VexoCalc_P.gif") << "not a picture";
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(LoadSkinOrQuit());
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("the skin file tried, " + TempDir() +
                      "/Windows/VexoCalc_P.gif, is not a picture this program reads"),
            std::string::npos)
      << said;
  EXPECT_EQ(QuitCode(), 1);
  DeviceStop();
}

// Headers alone: the size is refused before anything would be decoded.
TEST_F(SkinFailureTest, APictureAboveTheLimitIsNamedWithItsSizeAndTheLimit) {
  const std::string png(
      "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\x13\x88\0\0\x13\x88\x08\x02\0\0\0"
      "crc.\0\0\0\0IEND\xAE\x42\x60\x82",
      45);
  const std::string gif("GIF89a\x88\x13\x88\x13\0\0\0;", 14);
  for (const std::string& picture : {png, gif}) {
    ASSERT_TRUE(StartDevice(NoSkin()));
    std::ofstream(TempDir() + "/Windows/VexoCalc_P.gif", std::ios::binary) << picture;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadSkinOrQuit());
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("/Windows/VexoCalc_P.gif, is 5000 x 5000 pixels, above the limit of 16 "
                        "megapixels (16777216 pixels, at most 16384 on a side)\n"),
              std::string::npos)
        << said;
    DeviceStop();
  }
}

TEST_F(StartupTest, ADictionaryCutAtItsLimitSaysHowManyPairsWereNotRead) {
  DeviceConfig config = Config();
  config.userRoot = TempDir();
  std::filesystem::create_directories(TempDir() + "/Windows");
  std::ofstream dictionary(TempDir() + "/Windows/Calculator_eng.txt", std::ios::binary);
  for (int i = 0; i < Dictionary::MaxPairs + 3; ++i) dictionary << "k" << i << "|v\r\n";
  dictionary << "Edit|Rechnen\r\n";
  dictionary.close();
  ::testing::internal::CaptureStderr();
  Start(config);
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said,
            "vexocalc: the dictionary holds more pairs than the limit of 65536; the 4 after them "
            "were not read\n");
  EXPECT_EQ(Run("menubar\n"), "Edit\n");
}

TEST(DefaultRegistryFileTest, FollowsTheEnvironment) {
  struct Case {
    const char* registry;
    const char* xdg;
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"/elsewhere/r.db", "/cfg", "/home/u", "/elsewhere/r.db"},
      {nullptr, "/cfg", "/home/u", "/cfg/vexocalc/registry.sqlite3"},
      {"", "/cfg", "/home/u", "/cfg/vexocalc/registry.sqlite3"},
      {nullptr, nullptr, "/home/u", "/home/u/.config/vexocalc/registry.sqlite3"},
      {nullptr, "relative/cfg", "/home/u", "/home/u/.config/vexocalc/registry.sqlite3"},
  };
  auto keep = [](const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  auto put = [](const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  };
  const char* names[] = {"VEXOCALC_REGISTRY", "XDG_CONFIG_HOME", "HOME"};
  std::optional<std::string> saved[3];
  for (int i = 0; i < 3; ++i) saved[i] = keep(names[i]);
  for (const Case& c : cases) {
    put(names[0], c.registry);
    put(names[1], c.xdg);
    put(names[2], c.home);
    EXPECT_EQ(DefaultRegistryFile(), c.expected);
  }
  for (int i = 0; i < 3; ++i) put(names[i], saved[i] ? saved[i]->c_str() : nullptr);
}
