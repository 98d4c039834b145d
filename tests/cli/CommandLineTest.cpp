// The vexocalc executable as users and scripts run it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstring>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Runs the built program through the shell and checks its exit status and what it wrote to
// standard output and standard error. Every run goes through Sandboxed::Vexocalc, which writes the
// input to a file, builds a command with a controlled environment and reads both outputs back into
// a Result. GoogleTest makes a new fixture for each test, so runs within one test share a folder
// and see each other's stores and dictionaries, while separate tests do not. Status 1 stands for a
// skin that cannot be loaded, 2 for a wrong command line or script.
struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test runs the program in a folder of its own, which is also its home: the
// program's first run makes its folders there and nowhere else.
class Sandboxed {
 protected:
  // Runs the program with a shell-quoted argument string and optional standard
  // input; environment is NAME=VALUE words put before the program.
  Result Vexocalc(const std::string& arguments, const std::string& input = "",
                  const std::string& environment = "") {
    // The temporary stream closes at the end of the statement, so the input is written out before
    // the shell starts.
    std::ofstream(dir_.Path() / "in") << input;
    std::string d = dir_.Path().string();
    // The caller's display, language and store variables are dropped so that they cannot change a
    // result. env lets a later assignment win: LANG=it_IT.UTF-8 in environment replaces the
    // C.UTF-8 set before it. arguments goes to the shell as it stands, so words with special
    // characters need quotes of their own.
    std::string command = "cd '" + d +
                          "' && env -u DISPLAY -u WAYLAND_DISPLAY -u LANGUAGE -u LC_ALL -u "
                          "LC_MESSAGES -u VEXOCALC_REGISTRY" +
                          " LANG=C.UTF-8 HOME='" + d + "' XDG_CONFIG_HOME='" + d +
                          "/config' XDG_DATA_HOME='" + d + "/data' XDG_RUNTIME_DIR='" + d + "' " +
                          environment + " " VEXOCALC_BINARY_DIR "/bin/vexocalc " + arguments +
                          " <in >out 2>err";
    Result result;
    int raw = std::system(command.c_str());
    // std::system returns a wait status, not an exit code: on Linux, exit 2 arrives as 512. A run
    // that did not exit normally has no code and becomes -1.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = ReadAll(dir_.Path() / "out");
    result.err = ReadAll(dir_.Path() / "err");
    return result;
  }

  TempFolder dir_{"vexocalc-cli"};
};

class CommandLineTest : public ::testing::Test, protected Sandboxed {};

}  // namespace

TEST_F(CommandLineTest, KeysPrintTheDisplay) {
  Result r = Vexocalc("--headless --keys '2+3='");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "5.\n");
  // The keys are typed with a point and the result is printed with a comma. The bare * reaches the
  // program because no file in the folder matches the pattern.
  EXPECT_EQ(Vexocalc("--keys 12.5*2= --decimal-separator ,").out, "25,\n");
}

TEST_F(CommandLineTest, ScriptFromStandardInput) {
  Result r = Vexocalc("--headless --script -", "# a comment\n\ntype 9q\ndisplay\nmemory\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "3.\n0\n");
}

TEST_F(CommandLineTest, TheLastValueOfARepeatedOptionWins) {
  // Repeated --keys are not joined: that would type 12.5.
  EXPECT_EQ(Vexocalc("--keys 1 --keys 2.5 --decimal-separator , --decimal-separator .").out,
            "2.5\n");
  Result r = Vexocalc("--screen 240x320 --screen 320x240 --script -", "rotate\nscreenshot s.png\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Vexocalc("--registry a --registry kept --keys 7").status, 0);
  EXPECT_TRUE(fs::exists(dir_.Path() / "kept"));
  EXPECT_FALSE(fs::exists(dir_.Path() / "a"));
}

// name becomes the last part of the test's name, so GoogleTest needs it to be unique and free of
// spaces and punctuation. message is a part of the expected error line.
struct BadRun {
  const char* name;
  const char* arguments;
  const char* input;
  const char* message;
};

class BadCommandLineTest : public ::testing::TestWithParam<BadRun>, protected Sandboxed {};

TEST_P(BadCommandLineTest, StopsWithStatusTwoAndSaysWhy) {
  Result r = Vexocalc(GetParam().arguments, GetParam().input);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  // The first newline is the last character, so there is one line. An empty err would give npos on
  // both sides; the search for the message is what requires text.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLineTest,
    ::testing::Values(
        BadRun{"UnknownOption", "--frobnicate", "", "unknown option '--frobnicate'"},
        BadRun{"HeadlessAlone", "--headless", "", "--headless needs --keys or --script"},
        BadRun{"BadScreen", "--screen 12 --keys 1", "", "--screen needs"},
        BadRun{"KeysAndScript", "--keys 1 --script -", "", "--keys and --script exclude"},
        BadRun{"ScriptAndKeys", "--script - --keys 1", "", "--keys and --script exclude"},
        BadRun{"SeparatorNotAPoint", "--keys 1 --decimal-separator ';'", "",
               "--decimal-separator needs '.' or ','"},
        BadRun{"FlagWithAValue", "--headless=yes --keys 1", "", "--headless takes no value"},
        BadRun{"OptionBeforeSettings", "--screen 320x240 settings", "",
               "--screen does not go with 'settings'"},
        BadRun{"SkinRegistryWithoutFile", "skin --registry", "", "--registry needs a file name"},
        BadRun{"SettingsSetUnknownName", "settings --registry r set Skinfoldr x", "",
               "Skinfoldr is not a value this program reads"},
        BadRun{"UnknownCommand", "--headless --script -", "type 1\ndisplay\nfly away\n",
               "script line 3: fly away: unknown command 'fly'"},
        BadRun{"BadWait", "--headless --script -", "wait soon\n", "script line 1"},
        BadRun{"WaitWithSign", "--headless --script -", "wait +5\n", "needs milliseconds"},
        BadRun{"NoSuchKey", "--headless --script -", "tap z\n", "no key 'z'"},
        BadRun{"MissingScript", "--headless --script /nonexistent/script", "", "cannot read"}),
    [](const ::testing::TestParamInfo<BadRun>& info) { return std::string(info.param.name); });

TEST_F(CommandLineTest, LinesBeforeABadLineStillPrint) {
  // The first display prints 1. before the bad line stops the run; the one after it would have
  // printed a second 1.
  Result r = Vexocalc("--headless --script -", "type 1\ndisplay\nbogus\ndisplay\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "1.\n");
}

TEST_F(CommandLineTest, MissingSkinInAHeadlessRunReportsAndExitsOne) {
  fs::create_directory(dir_.Path() / "empty-root");
  Result r = Vexocalc("--headless --root empty-root --keys 1");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Cannot load the skin file:"), std::string::npos) << r.err;
}

TEST_F(CommandLineTest, HelpNamesEveryScriptCommandAndSubcommandWithin80Columns) {
  Result r = Vexocalc("--help");
  EXPECT_EQ(r.status, 0);
  // Matching the line start, two spaces and a space after the word keeps menu from being found in
  // menubar.
  for (const char* command :
       {"type",  "tap",       "down",  "move",    "up",        "hold",       "wait",
        "paste", "clipboard", "copy",  "display", "show",      "memory",     "tooltip",
        "menu",  "menubar",   "beeps", "rotate",  "separator", "screenshot", "quit"})
    EXPECT_NE(r.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
  for (const char* verb : {"list", "get NAME", "set NAME TEXT", "set-dword NAME N",
                           "set-binary NAME HEX", "delete NAME", "reset [NAME]", "path",
                           "check [--dictionary FILE]... FILE...", "overlay FILE OUT.png"}) {
    // A long verb has its text on the next line.
    size_t at = r.out.find(std::string("\n  ") + verb);
    ASSERT_NE(at, std::string::npos) << verb;
    // at is the newline; the 3 skips it and the two spaces, so for path the character looked at is
    // at + 7. The assertion above keeps npos out of this sum.
    char after = r.out[at + 3 + std::strlen(verb)];
    EXPECT_TRUE(after == ' ' || after == '\n') << verb;
  }
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    size_t columns = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a character such as
    // é, two bytes long, takes one column.
    for (char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    EXPECT_LE(columns, 80u) << line;
  }
}

TEST_F(CommandLineTest, VersionNamesTheCopyrightAndTheLicence) {
  Result r = Vexocalc("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "vexocalc 0.1.0\n"
            "Copyright (c) 2026 The Vexo Calculator developers\n"
            "MIT License\n");
}

TEST_F(CommandLineTest, SubcommandHelpGoesToStandardOutputWithStatusZero) {
  for (const char* arguments : {"settings --help", "skin --help", "skin -h", "settings help"}) {
    Result r = Vexocalc(arguments);
    EXPECT_EQ(r.status, 0) << arguments;
    EXPECT_EQ(r.out.rfind("usage: vexocalc ", 0), 0u) << arguments << ": " << r.out;
    EXPECT_EQ(r.err, "") << arguments;
  }
  EXPECT_EQ(Vexocalc("skin").status, 2);
}

TEST_F(CommandLineTest, TheStoreMayBeNamedBeforeOrAfterTheSubcommand) {
  // The store now holds png, which is not the default, so reading png back shows that each
  // spelling reached this file; a new store gives gif.
  EXPECT_EQ(Vexocalc("--registry before settings set FileType png").status, 0);
  EXPECT_EQ(Vexocalc("settings --registry before get FileType").out, "png\n");
  EXPECT_EQ(Vexocalc("--registry=before settings get FileType").out, "png\n");
  EXPECT_EQ(Vexocalc("settings get FileType --registry before").out, "png\n");
  // Named twice, the last one counts.
  EXPECT_EQ(Vexocalc("--registry before settings --registry after get FileType").out, "gif\n");
  // The skin tools read no settings, and leave the store alone.
  Result r = Vexocalc("--registry untouched skin --registry untouched check /nonexistent.gif");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot be loaded"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_.Path() / "untouched"));
}

TEST_F(CommandLineTest, AFirstRunListsTheSettingsInForceAndResetKeepsTheSavedState) {
  Result first = Vexocalc("settings");
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out,
            "AppPath\tREG_SZ\t\\windows\t(default, not written yet)\n"
            "SkinFolder\tREG_SZ\t\\Windows\t(default, not written yet)\n"
            "FileType\tREG_SZ\tgif\t(default, not written yet)\n"
            "DefaultApp\tREG_SZ\tcalc.exe\t(default, not written yet)\n");
  // A calculation saved in the user's store survives a reset of the settings.
  std::string store = "--registry " + (dir_.Path() / "config/vexocalc/registry.sqlite3").string();
  // 7m leaves 7 on the display and a value in the memory. The memory command later prints 1, not
  // 7: it tells whether a value is held. The store is named so that these runs use the file the
  // settings commands use by default.
  EXPECT_EQ(Vexocalc(store + " --keys 7m").out, "7.\n");
  EXPECT_EQ(Vexocalc("settings set FileType png").status, 0);
  EXPECT_EQ(Vexocalc("settings reset").status, 0);
  EXPECT_EQ(Vexocalc("settings get FileType").out, "gif\n");
  EXPECT_EQ(Vexocalc(store + " --script -", "display\nmemory\n").out, "7.\n1\n");
  EXPECT_EQ(Vexocalc("settings reset --state").status, 0);
  EXPECT_EQ(Vexocalc(store + " --script -", "display\nmemory\n").out, "0.\n0\n");
}

TEST_F(CommandLineTest, WithoutADictionaryOfTheUsersOwnTheSampleOfTheirLanguageSpeaks) {
  const std::string script = "menubar\ntype 1/0=\nshow\n";
  EXPECT_EQ(Vexocalc("--script -", script, "LANGUAGE=de").out, "Bearbeiten\nFehler\n");
  // LANGUAGE decides even when LC_ALL is C. Its list is read from the front, so en:de stays
  // English, and Italian, which has no sample, falls back to English.
  EXPECT_EQ(Vexocalc("--script -", script, "LC_ALL=C LANGUAGE=nl").out, "Bewerken\nFout\n");
  EXPECT_EQ(Vexocalc("--script -", script, "LANGUAGE=en:de").out, "Edit\nError\n");
  EXPECT_EQ(Vexocalc("--script -", script, "LANG=it_IT.UTF-8").out, "Edit\nError\n");
  // The user's own dictionary wins over the sample.
  fs::create_directories(dir_.Path() / "data/vexocalc/device/WINDOWS");
  // The file translates Edit alone, and Error comes back in English, not as Fehler: the user's
  // file stands in place of the German sample and is not merged with it. The carriage return is
  // not part of the word.
  std::ofstream(dir_.Path() / "data/vexocalc/device/WINDOWS/calculator_ENG.txt") << "Edit|Mine\r\n";
  EXPECT_EQ(Vexocalc("--script -", script, "LANGUAGE=de").out, "Mine\nError\n");
}

TEST_F(CommandLineTest, WindowWithoutADisplaySaysSoAndNamesHeadless) {
  // Vexocalc has removed DISPLAY and WAYLAND_DISPLAY, so a run without arguments has no place to
  // open a window.
  Result r = Vexocalc("");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}
