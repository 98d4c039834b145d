// The folder and program settings come from the store, which anyone may edit: no
// value of them reaches outside the device root, runs a shell, or crashes the
// program, and the skin error message shows them literally.
#include <gtest/gtest.h>

#include <filesystem>

#include "reliability/Program.h"

namespace fs = std::filesystem;

namespace {

constexpr char SkinError[] = "Cannot load the skin file:\n";

// Every file named like the marker anywhere in the sandbox.
bool MarkerAnywhere(const Sandbox& box) {
  for (const auto& entry : fs::recursive_directory_iterator(box.Base()))
    if (entry.path().filename().string().rfind("PWNED", 0) == 0) return true;
  return false;
}

const std::string Metacharacters =
    "x;touch PWNED;$(touch PWNED2)`touch PWNED3`|touch PWNED4&&touch PWNED5";

struct SkinFolderCase {
  const char* name;
  std::string folder;
  bool loads;
};

class SkinFolderTest : public ::testing::TestWithParam<SkinFolderCase> {};

TEST_P(SkinFolderTest, StaysInsideTheRoot) {
  Sandbox box;
  box.InstallRecorder(box.Windows() + "/calc.exe");
  // A good skin outside the root, where ".." would lead.
  fs::create_directories(box.Path("outside"));
  fs::copy_file(BundledWindows() + "/VexoCalc_P.gif", box.Path("outside/VexoCalc_P.gif"));
  fs::copy_file(BundledWindows() + "/VexoCalc_P.gif", box.Path("VexoCalc_P.gif"));
  box.InstallBundledSkin();
  box.Setting({"set", "SkinFolder", GetParam().folder});

  RunResult r = box.Headless({"--keys", "2+2="});
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, GetParam().loads ? 0 : 1) << r.err;
  if (GetParam().loads) {
    EXPECT_EQ(r.out, "4.\n") << r.err;
  } else {
    EXPECT_EQ(r.out, "");
    // The folder as stored, literally, even where it looks like a format.
    EXPECT_NE(r.err.find(SkinError + GetParam().folder.substr(0, 200)), std::string::npos)
        << r.err.substr(0, 400);
  }
  EXPECT_FALSE(MarkerAnywhere(box));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SkinFolderTest,
    ::testing::Values(SkinFolderCase{"DotsThatStayInside", "\\Windows\\..\\Windows\\.", true},
                      SkinFolderCase{"UpFromTheRoot", "\\..\\outside", false},
                      SkinFolderCase{"UpTwiceFromWindows", "\\Windows\\..\\..\\outside", false},
                      SkinFolderCase{"UpToTheSandbox", "..", false},
                      SkinFolderCase{"SlashesAsSeparators", "/Windows/../../outside", false},
                      SkinFolderCase{"HostAbsolutePath", "/tmp", false},
                      SkinFolderCase{"VeryLong", "\\Windows" + std::string(100000, 'w'), false},
                      SkinFolderCase{"VeryDeep",
                                     [] {
                                       std::string deep;
                                       for (int i = 0; i < 20000; ++i) deep += "\\a";
                                       return deep;
                                     }(),
                                     false},
                      SkinFolderCase{"ShellMetacharacters", "\\Windows\\" + Metacharacters, false},
                      SkinFolderCase{"FormatDirectives", "\\Windows%s%n%x%s%p%n", false}),
    [](const ::testing::TestParamInfo<SkinFolderCase>& info) {
      return std::string(info.param.name);
    });

TEST(AppPathTest, DictionaryIsReadOnlyFromInsideTheRoot) {
  for (const std::string& folder : std::vector<std::string>{
           "\\..\\outside", "\\windows\\..\\..\\outside",
           std::string("\\") + std::string(70000, 'p'), "\\windows\\" + Metacharacters}) {
    Sandbox box;
    box.InstallBundledSkin();
    fs::create_directories(box.Path("outside"));
    WriteFile(box.Path("outside/Calculator_eng.txt"), "Edit|ESCAPED\r\n");
    WriteFile(box.Path("Calculator_eng.txt"), "Edit|ESCAPED\r\n");
    box.Setting({"set", "AppPath", folder});
    RunResult r = box.Headless({"--script", "-"}, "menubar\ntype 2+2=\ndisplay\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Edit\n4.\n") << folder.substr(0, 40);
    EXPECT_FALSE(MarkerAnywhere(box));
  }
}

// A headless run starts no program, whatever DefaultApp says: the fallback is the
// window's (which programs it starts is tested where it is started, in-process).
class DefaultAppTest : public ::testing::TestWithParam<std::string> {};

TEST_P(DefaultAppTest, AHeadlessRunStartsNoProgram) {
  Sandbox box;  // no skin: a window would start the fallback
  box.Setting({"set", "DefaultApp", GetParam()});
  for (const std::string& recorder : {box.Windows() + "/calc.exe; touch PWNED",
                                      box.Windows() + "/y", box.Windows() + "/calc.exe"})
    box.InstallRecorder(recorder);

  RunResult r = box.Headless({"--keys", "1"});
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find(SkinError), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("does not start the fallback program"), std::string::npos) << r.err;
  for (const std::string& recorder : {box.Windows() + "/calc.exe; touch PWNED",
                                      box.Windows() + "/y", box.Windows() + "/calc.exe"})
    EXPECT_EQ(box.WaitForRecord(recorder), "") << recorder;
  EXPECT_FALSE(MarkerAnywhere(box));
}

INSTANTIATE_TEST_SUITE_P(Programs, DefaultAppTest,
                         ::testing::Values("calc.exe", "calc.exe; touch PWNED",
                                           "$(touch PWNED)`touch PWNED2`", "..\\Windows\\y"));

}  // namespace
