// Loading the skin for the screen: the file chosen by shape and resolution and the
// two settings, the image with its panels, rectangles, face background and display
// font, and the failure path (message, fallback program, quit).
#include <gtest/gtest.h>

#include <chrono>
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
    ASSERT_TRUE(LoadSkin(skin, face, dictionary, nullptr)) << c.cx << "x" << c.cy;
    int expected = 0;
    for (int i = 0; i < 6; ++i)
      if (std::string(names[i]) == c.name) expected = 20 + i;
    EXPECT_EQ(skin.panelWidth, expected) << c.cx << "x" << c.cy << " wants " << c.name;
    EXPECT_EQ(skin.image.width, 3 * expected);
  }
}

TEST_F(LoadSkinTest, ALoadFillsTheImageRectanglesFaceAndFont) {
  WriteFile("Windows/VexoCalc_P.gif", SkinFile(40));
  ASSERT_TRUE(LoadSkin(skin, face, dictionary, nullptr));
  EXPECT_EQ(skin.image.height, 40);
  EXPECT_EQ(skin.image.stride, (120 * 3 + 3) / 4 * 4);
  RECT r{};
  skin.KeyRect('7', &r);
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.bottom, 29);
  EXPECT_EQ(skin.displayFont.lfHeight, 3 - 13);
  EXPECT_EQ(skin.displayFont.lfWeight, 700);
  ASSERT_NE(face.memoryDc, nullptr);
  EXPECT_EQ(GetPixel(face.memoryDc, 5, 5), RGB(0x20, 0x20, 0x20));
  // Missing settings were written back with their defaults.
  EXPECT_EQ(ReadSetting(u"SkinFolder"), u"\\Windows");
  EXPECT_EQ(ReadSetting(u"FileType"), u"gif");
}

TEST_F(LoadSkinTest, SettingsNameTheFolderAndType) {
  WriteFile("Skins/VexoCalc_P.bmp", SkinFile(30));
  WriteSetting(u"SkinFolder", u"\\Skins");
  WriteSetting(u"FileType", u"bmp");
  ASSERT_TRUE(LoadSkin(skin, face, dictionary, nullptr));
  EXPECT_EQ(skin.panelWidth, 30);
}

TEST_F(LoadSkinTest, PanelsAreAThirdOfTheWidthRoundedDown) {
  for (int width : {720, 722}) {
    Picture p(width, 10);
    WriteFile("Windows/VexoCalc_P.gif", p.Bmp());
    ASSERT_TRUE(LoadSkin(skin, face, dictionary, nullptr));
    EXPECT_EQ(skin.panelWidth, 240) << width;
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
  std::string LoadFailing() {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadSkin(skin, face, dictionary, nullptr));
    return ::testing::internal::GetCapturedStderr();
  }
};

TEST_F(LoadSkinFailure, AMissingSkinIsReportedTheFallbackStartsAndTheProgramQuits) {
  std::filesystem::path mark = InstallLauncher("calc.exe");
  std::string said = LoadFailing();
  EXPECT_NE(said.find("Error. Cannot load the skin file:\n\\Windows\\VexoCalc_P.gif"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("Calculator"), std::string::npos) << said;
  EXPECT_TRUE(Appears(mark));
  EXPECT_EQ(ReadSetting(u"DefaultApp"), u"calc.exe");
  int code = -1;
  EXPECT_FALSE(DevicePump(0, &code));
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(skin.HasImage());
  EXPECT_EQ(skin.panelWidth, 0);
}

TEST_F(LoadSkinFailure, TheOldSkinIsNoFallback) {
  WriteFile("Windows/VexoCalc_P.gif", SkinFile(40));
  ASSERT_TRUE(LoadSkin(skin, face, dictionary, nullptr));
  const LONG font = skin.displayFont.lfHeight;
  // A rotation to a shape whose file is missing.
  std::filesystem::remove(UserRoot() / "Windows/VexoCalc_P.gif");
  WriteFile("Windows/VexoCalc_P.gif", "GIF89a truncated");
  std::string said = LoadFailing();
  EXPECT_NE(said.find("VexoCalc_P.gif"), std::string::npos);
  EXPECT_FALSE(skin.HasImage());
  EXPECT_EQ(skin.image.pixels, nullptr);
  EXPECT_EQ(skin.displayFont.lfHeight, font);  // left as it was
}

TEST_F(LoadSkinFailure, TheMessageTakesThePathLiterally) {
  // The folder holds what would be directives to a formatter; the translation has
  // a second "%s" and a "%n" of its own. Only the first "%s" is replaced, by the
  // whole path however long.
  const Text folder = u"\\Skins %s and %n and %d " + Text(120, u'x');
  WriteSetting(u"SkinFolder", folder);
  dictionary.pairs.Add(u"Error. Cannot load the skin file:\n%s", u"Kein Skin (%n): %s / %s");
  InstallLauncher("calc.exe");
  std::string said = LoadFailing();
  std::string path = "\\Skins %s and %n and %d " + std::string(120, 'x') + "\\VexoCalc_P.gif";
  EXPECT_NE(said.find("Kein Skin (%n): " + path + " / %s"), std::string::npos) << said;
}

TEST_F(LoadSkinFailure, DefaultAppNamesTheFallback) {
  {
    RegistryKey key(HKEY_CURRENT_USER, u"Software\\Tarnwell\\Vexo Calculator", TRUE, TRUE);
    ASSERT_TRUE(key.WriteString(u"DefaultApp", u"other.sh"));
  }
  std::filesystem::path mark = InstallLauncher("other.sh");
  LoadFailing();
  EXPECT_TRUE(Appears(mark));
}

TEST_F(LoadSkinFailure, AMissingFallbackIsNotReported) {
  std::string said = LoadFailing();
  EXPECT_NE(said.find("Cannot load the skin file"), std::string::npos);
  int code = -1;
  EXPECT_FALSE(DevicePump(0, &code));
  EXPECT_EQ(code, 0);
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
