// Loading the skin for the screen: the file chosen by shape and resolution and the
// two settings, the image with its panels, rectangles, painted face and display
// font, and the failure path (the path reported; the fallback program on request).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/Window.h"
#include "settings/RegistryKey.h"
#include "SkinFixture.h"

namespace {

// A skin whose width tells which file was loaded: three panels of `panel` pixels,
// a display region and one key.
std::string SkinFile(int panel, int height = 40) {
  Picture p(3 * panel, height, 0x202020);
  p.Fill(2 * panel + 2, 3, 2 * panel + panel - 3, 13, ColorOf('e'));
  p.Fill(2 * panel + 2, 20, 2 * panel + 11, 29, ColorOf('7'));
  return p.Bmp();
}

// A skin whose normal face is one colour, so the painted face tells which
// version of the file it came from; files of one panel width have one size.
std::string FaceFile(uint32_t rgb, int panel = 40) {
  Picture p(3 * panel, 40, rgb);
  p.Fill(2 * panel, 0, 3 * panel - 1, 39, 0x202020);
  p.Fill(2 * panel + 2, 3, 3 * panel - 3, 13, ColorOf('e'));
  return p.Bmp();
}

// A kept picture stands for its file only once the file's modification time lies
// two seconds back; the tests' files are made that old.
void Age(const std::filesystem::path& file, std::chrono::hours by) {
  std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - by);
}

Text ReadSetting(const char16_t* name) {
  RegistryKey key(HKEY_CURRENT_USER, SettingsKeyPath, FALSE, FALSE);
  return key.ReadString(name, nullptr);
}

void WriteSetting(const char16_t* name, const Text& value) {
  RegistryKey key(HKEY_CURRENT_USER, SettingsKeyPath, TRUE, TRUE);
  ASSERT_TRUE(key.WriteString(name, value.c_str()));
}

using LoadSkinTest = SkinDevice;

TEST_F(LoadSkinTest, TheScreenChoosesTheFile) {
  const struct {
    int cx, cy;
    const char* name;
  } cases[] = {
      {240, 320, "VexoCalc_P"},     {320, 240, "VexoCalc_L"},     {240, 240, "VexoCalc_S"},
      {480, 640, "VexoCalc_P_vga"}, {640, 480, "VexoCalc_L_vga"}, {480, 480, "VexoCalc_S_vga"},
      {800, 480, "VexoCalc_L_vga"}, {600, 800, "VexoCalc_P"},
  };
  const char* names[] = {"VexoCalc_P",     "VexoCalc_L",     "VexoCalc_S",
                         "VexoCalc_P_vga", "VexoCalc_L_vga", "VexoCalc_S_vga"};
  for (int i = 0; i < 6; ++i)
    WriteFile(std::string("Windows/") + names[i] + ".gif", SkinFile(20 + i));
  for (const auto& c : cases) {
    StartDevice(c.cx, c.cy);
    ASSERT_TRUE(LoadSkin(skin)) << c.cx << "x" << c.cy;
    int expected = 0;
    for (int i = 0; i < 6; ++i)
      if (std::string(names[i]) == c.name) expected = 20 + i;
    EXPECT_EQ(skin.PanelWidth(), expected) << c.cx << "x" << c.cy << " wants " << c.name;
    EXPECT_EQ(skin.Image().width, 2 * expected);  // the face panels; the key map as codes
  }
}

TEST_F(LoadSkinTest, ALoadFillsTheImageRectanglesFaceAndFont) {
  WriteFile("Windows/VexoCalc_P.gif", SkinFile(40));
  ASSERT_TRUE(LoadSkin(skin));
  EXPECT_EQ(skin.Image().height, 40);
  EXPECT_EQ(skin.Image().stride, (80 * 3 + 3) / 4 * 4);
  RECT r{};
  skin.KeyRect('7', &r);
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.bottom, 29);
  EXPECT_EQ(skin.displayFont.lfHeight, 3 - 13);
  EXPECT_EQ(skin.displayFont.lfWeight, 700);
  EXPECT_EQ(PaintedPixel(5, 5), RGB(0x20, 0x20, 0x20));
  // Missing settings were written back with their defaults.
  EXPECT_EQ(ReadSetting(u"SkinFolder"), u"\\Windows");
  EXPECT_EQ(ReadSetting(u"FileType"), u"gif");
}

TEST_F(LoadSkinTest, SettingsNameTheFolderAndType) {
  WriteFile("Skins/VexoCalc_P.bmp", SkinFile(30));
  WriteSetting(u"SkinFolder", u"\\Skins");
  WriteSetting(u"FileType", u"bmp");
  ASSERT_TRUE(LoadSkin(skin));
  EXPECT_EQ(skin.PanelWidth(), 30);
}

TEST_F(LoadSkinTest, PanelsAreAThirdOfTheWidthRoundedDown) {
  for (int width : {720, 722}) {
    Picture p(width, 10);
    WriteFile("Windows/VexoCalc_P.gif", p.Bmp());
    ASSERT_TRUE(LoadSkin(skin));
    EXPECT_EQ(skin.PanelWidth(), 240) << width;
  }
}

// A rotation back to the portrait skin after the landscape one was shown: the
// portrait picture kept from before is shown again only while its file is the same,
// however the file was changed in between.
TEST_F(LoadSkinTest, ARotationBackShowsTheFileAsItIsNow) {
  const std::filesystem::path portrait = UserRoot() / "Windows/VexoCalc_P.gif";
  const std::filesystem::path landscape = UserRoot() / "Windows/VexoCalc_L.gif";
  const struct {
    const char* name;
    void (*change)(const std::filesystem::path& file);
    uint32_t shown;  // the face colour after the rotation back
    int panel;
  } cases[] = {
      {"Unchanged", [](const std::filesystem::path&) {}, 0x336699, 40},
      {"SavedInPlace",
       [](const std::filesystem::path& file) {
         std::ofstream(file, std::ios::binary | std::ios::trunc) << FaceFile(0x993366);
         Age(file, std::chrono::hours(2));
       },
       0x993366, 40},
      // Copied with its times (cp -p, tar): the same size and modification time.
      {"SavedInPlaceWithItsOldTime",
       [](const std::filesystem::path& file) {
         auto modified = std::filesystem::last_write_time(file);
         std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a tick of the clock
         std::ofstream(file, std::ios::binary | std::ios::trunc) << FaceFile(0x993366);
         std::filesystem::last_write_time(file, modified);
       },
       0x993366, 40},
      {"ReplacedByRenameWithItsOldTime",
       [](const std::filesystem::path& file) {
         auto modified = std::filesystem::last_write_time(file);
         std::filesystem::path saved = file.string() + ".new";
         std::ofstream(saved, std::ios::binary) << FaceFile(0x993366);
         std::filesystem::last_write_time(saved, modified);
         std::filesystem::rename(saved, file);
       },
       0x993366, 40},
      {"Resized",
       [](const std::filesystem::path& file) {
         std::ofstream(file, std::ios::binary | std::ios::trunc) << FaceFile(0x993366, 50);
         Age(file, std::chrono::hours(2));
       },
       0x993366, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartDevice(240, 320);
    WriteFile("Windows/VexoCalc_P.gif", FaceFile(0x336699));
    WriteFile("Windows/VexoCalc_L.gif", FaceFile(0x669933, 45));
    Age(portrait, std::chrono::hours(1));
    Age(landscape, std::chrono::hours(1));
    ASSERT_TRUE(LoadSkin(skin));
    const HBITMAP decoded = skin.Image().bitmap;
    DeviceRotate();
    ASSERT_TRUE(LoadSkin(skin));
    EXPECT_EQ(skin.PanelWidth(), 45);
    EXPECT_EQ(PaintedPixel(5, 5), RGB(0x66, 0x99, 0x33));
    c.change(portrait);
    DeviceRotate();
    ASSERT_TRUE(LoadSkin(skin));
    EXPECT_EQ(skin.PanelWidth(), c.panel);
    EXPECT_EQ(PaintedPixel(5, 5), RGB(c.shown >> 16, (c.shown >> 8) & 0xFF, c.shown & 0xFF));
    RECT now{};
    skin.KeyRect('e', &now);
    EXPECT_EQ(now.right, c.panel - 3);
    // The one case where nothing was decoded again: the picture kept is the one shown.
    if (std::string(c.name) == "Unchanged") {
      EXPECT_EQ(skin.Image().bitmap, decoded);
    }
  }
}

class LoadSkinFailure : public SkinDevice {
 protected:
  // A fallback program that leaves a mark when it runs.
  std::filesystem::path InstallLauncher(const std::string& name) {
    std::filesystem::path mark = Root() / (name + ".ran");
    WriteFile("Windows/" + name, "#!/bin/sh\necho ran > '" + mark.string() + "'\n", true);
    return mark;
  }
  static bool Appears(const std::filesystem::path& file) {
    for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return std::filesystem::exists(file);
  }
  // A load that fails reports its path and nothing else: no message, no program,
  // no quit; those are the shell's to decide.
  Text LoadFailing() {
    ::testing::internal::CaptureStderr();
    SkinLoad load = LoadSkin(skin);
    EXPECT_FALSE(load);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the skin layer told the user";
    int code = -1;
    EXPECT_TRUE(DevicePump(0, &code)) << "the skin layer asked for the quit";
    return load.path;
  }
};

TEST_F(LoadSkinFailure, AMissingSkinIsReportedWithItsPathAndNothingStarts) {
  std::filesystem::path mark = InstallLauncher("calc.exe");
  EXPECT_EQ(LoadFailing(), u"\\Windows\\VexoCalc_P.gif");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(std::filesystem::exists(mark)) << "the fallback is the shell's decision";
  EXPECT_FALSE(skin.HasImage());
  EXPECT_EQ(skin.PanelWidth(), 0);
}

TEST_F(LoadSkinFailure, TheOldSkinIsNoFallback) {
  WriteFile("Windows/VexoCalc_P.gif", SkinFile(40));
  ASSERT_TRUE(LoadSkin(skin));
  const LONG font = skin.displayFont.lfHeight;
  // A rotation to a shape whose file is missing.
  std::filesystem::remove(UserRoot() / "Windows/VexoCalc_P.gif");
  WriteFile("Windows/VexoCalc_P.gif", "GIF89a truncated");
  EXPECT_EQ(LoadFailing(), u"\\Windows\\VexoCalc_P.gif");
  EXPECT_FALSE(skin.HasImage());
  EXPECT_EQ(skin.Image().pixels, nullptr);
  EXPECT_EQ(skin.displayFont.lfHeight, font);  // left as it was
}

// The portrait picture is kept while the landscape skin is shown, but its file is
// looked for again at the rotation back.
TEST_F(LoadSkinFailure, ARotationBackToAFileGoneSinceFails) {
  WriteFile("Windows/VexoCalc_P.gif", FaceFile(0x336699));
  WriteFile("Windows/VexoCalc_L.gif", FaceFile(0x669933, 45));
  Age(UserRoot() / "Windows/VexoCalc_P.gif", std::chrono::hours(1));
  Age(UserRoot() / "Windows/VexoCalc_L.gif", std::chrono::hours(1));
  ASSERT_TRUE(LoadSkin(skin));
  DeviceRotate();
  ASSERT_TRUE(LoadSkin(skin));
  std::filesystem::remove(UserRoot() / "Windows/VexoCalc_P.gif");
  DeviceRotate();
  EXPECT_EQ(LoadFailing(), u"\\Windows\\VexoCalc_P.gif");
  EXPECT_FALSE(skin.HasImage());
  EXPECT_EQ(skin.PanelWidth(), 0);
  // Back again: the landscape file is still there and loads as ever.
  DeviceRotate();
  ASSERT_TRUE(LoadSkin(skin));
  EXPECT_EQ(skin.PanelWidth(), 45);
}

TEST_F(LoadSkinFailure, ThePathIsTheFolderAsStored) {
  // Nothing trimmed: a trailing backslash gives two in a row; directives stay text.
  const Text folders[] = {u"\\Skins\\", u"\\Skins %s and %n and %d " + Text(120, u'x')};
  for (const Text& folder : folders) {
    WriteSetting(u"SkinFolder", folder);
    EXPECT_EQ(LoadFailing(), folder + u"\\VexoCalc_P.gif");
  }
}

TEST_F(LoadSkinFailure, DefaultAppNamesTheFallback) {
  {
    RegistryKey key(HKEY_CURRENT_USER, u"Software\\Tarnwell\\Vexo Calculator", TRUE, TRUE);
    ASSERT_TRUE(key.WriteString(u"DefaultApp", u"other.sh"));
  }
  std::filesystem::path mark = InstallLauncher("other.sh");
  StartDefaultApp();
  EXPECT_TRUE(Appears(mark));
}

TEST_F(LoadSkinFailure, AMissingFallbackIsNotReported) {
  ::testing::internal::CaptureStderr();
  StartDefaultApp();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(ReadSetting(u"DefaultApp"), u"calc.exe");  // written back with its default
}

// DefaultApp comes from the store, which anyone may edit: only the file it names
// inside the device root is started, by its own name, without arguments or a shell.
TEST_F(LoadSkinFailure, TheFallbackIsOnlyThatFileInsideTheRootWithoutAShell) {
  const struct {
    const char* name;
    std::u16string app;
    const char* recorder;  // where a program that records its start waits, or ""
    bool runs;             // whether that recorder is the one started
  } cases[] = {
      {"CommandAfterSemicolon", u"calc.exe; touch PWNED", "", false},
      // A file may really be named so: it is the one run, and nothing else is.
      {"FileNamedLikeACommand", u"calc.exe; touch PWNED", "user/Windows/calc.exe; touch PWNED",
       true},
      {"Substitutions", u"$(touch PWNED)`touch PWNED2`", "", false},
      {"UpOutOfTheRoot", u"../../x", "x", false},
      {"UpOutOfTheRootWithBackslashes", u"..\\..\\x", "x", false},
      {"UpAndBackInside", u"..\\Windows\\y", "user/Windows/y", true},
      {"VeryLong", std::u16string(100000, u'c'), "", false},
      {"FormatDirectives", u"%s%n%x%n", "", false},
  };
  // A shell, were one run, would make its markers here.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(Root());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSetting(u"DefaultApp", c.app);
    std::filesystem::path recorder = *c.recorder ? Root() / c.recorder : "";
    if (!recorder.empty()) {
      std::filesystem::create_directories(recorder.parent_path());
      std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" >> \"$0.ran\"\n";
      std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
    }
    StartDefaultApp();
    if (!recorder.empty()) {
      std::filesystem::path record = recorder.string() + ".ran";
      if (c.runs) {
        ASSERT_TRUE(Appears(record));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(record);
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, recorder.string()) << "started by its own name";
        EXPECT_FALSE(std::getline(in, line)) << "started with arguments";
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(std::filesystem::exists(record)) << "a program outside the root ran";
      }
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Root()))
    EXPECT_NE(entry.path().filename().string().rfind("PWNED", 0), 0u) << entry.path();
  std::filesystem::current_path(before);
}

TEST_F(LoadSkinFailure, BadFilesAreRefusedWithoutACrash) {
  const std::string bad[] = {"", "GIF89a", std::string("BM") + std::string(60, '\xFF'),
                             "\x89PNG\r\n\x1A\n"};
  for (const std::string& bytes : bad) {
    WriteFile("Windows/VexoCalc_P.gif", bytes);
    LoadFailing();
    EXPECT_FALSE(skin.HasImage());
    DevicePump();
  }
  // A folder in the file's place is no file.
  std::filesystem::remove(UserRoot() / "Windows/VexoCalc_P.gif");
  std::filesystem::create_directories(UserRoot() / "Windows/VexoCalc_P.gif");
  LoadFailing();
}

}  // namespace
