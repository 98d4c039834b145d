// The vexocalc executable as users and scripts run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Each test runs the built program through the shell and checks its exit status, standard output
// and standard error. Vexocalc passes these streams through files named after the running test,
// then gathers them in a Result. Bad command lines and scripts are expected to end with 2, a
// missing skin with 1.
struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the program with a shell-quoted argument string and optional standard input.
Result Vexocalc(const std::string& arguments, const std::string& input = "") {
  // A parameterised test's name holds a slash, as in "StopsWithStatusTwoAndSaysWhy/BadWait", which
  // would point into a folder that does not exist.
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : name)
    if (c == '/') c = '_';
  std::string base = ::testing::TempDir() + "vexocalc-cli-" + name;
  // The temporary stream closes at the end of this statement, so the input is on disk before the
  // shell opens it.
  std::ofstream(base + ".in") << input;
  // Without the display variables, and with the runtime folder moved, the program cannot reach the
  // desktop of whoever runs the tests. The arguments go in unescaped, so the caller must quote
  // them for the shell.
  std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR=") +
                        ::testing::TempDir() + " " VEXOCALC_BINARY_DIR "/bin/vexocalc " +
                        arguments + " <" + base + ".in >" + base + ".out 2>" + base + ".err";
  Result result;
  int raw = std::system(command.c_str());
  // The raw value is a wait status, not the exit code; -1 stands for a run that did not exit
  // normally.
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = ReadAll(base + ".out");
  result.err = ReadAll(base + ".err");
  return result;
}

}  // namespace

TEST(CommandLineTest, KeysPrintTheDisplay) {
  Result r = Vexocalc("--headless --keys '2+3='");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "5.\n");
  EXPECT_EQ(Vexocalc("--keys 12.5*2= --decimal-separator ,").out, "25,\n");
}

TEST(CommandLineTest, ScriptFromStandardInput) {
  Result r = Vexocalc("--headless --script -", "# a comment\n\ntype 9q\ndisplay\nmemory\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "3.\n0\n");
}

struct BadRun {
  const char* name;
  const char* arguments;
  const char* input;
  const char* message;
};

class BadCommandLineTest : public ::testing::TestWithParam<BadRun> {};

TEST_P(BadCommandLineTest, StopsWithStatusTwoAndSaysWhy) {
  Result r = Vexocalc(GetParam().arguments, GetParam().input);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  // The first line break must be the last character. Empty output would also pass, as both sides
  // wrap to npos, but the message check before it rules that out.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
}

// Script lines count from 1, blank and comment lines aside from this claim untested. The names
// become test name suffixes, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLineTest,
    ::testing::Values(
        BadRun{"UnknownOption", "--frobnicate", "", "unknown option '--frobnicate'"},
        BadRun{"HeadlessAlone", "--headless", "", "--headless needs --keys or --script"},
        BadRun{"BadScreen", "--screen 12 --keys 1", "", "--screen needs"},
        BadRun{"UnknownCommand", "--headless --script -", "type 1\ndisplay\nfly away\n",
               "script line 3: fly away: unknown command 'fly'"},
        BadRun{"BadWait", "--headless --script -", "wait soon\n", "script line 1"},
        BadRun{"NoSuchKey", "--headless --script -", "tap z\n", "no key 'z'"},
        BadRun{"MissingScript", "--headless --script /nonexistent/script", "", "cannot read"}),
    [](const ::testing::TestParamInfo<BadRun>& info) { return std::string(info.param.name); });

TEST(CommandLineTest, LinesBeforeABadLineStillPrint) {
  // The first display has printed before the bad line stops the run; the second never prints.
  Result r = Vexocalc("--headless --script -", "type 1\ndisplay\nbogus\ndisplay\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "1.\n");
}

TEST(CommandLineTest, MissingSkinInAHeadlessRunReportsAndExitsOne) {
  std::string empty = ::testing::TempDir() + "vexocalc-empty-root";
  // With -p a folder left from an earlier run is no error.
  std::system(("mkdir -p " + empty).c_str());
  Result r = Vexocalc("--headless --root " + empty + " --keys 1");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Cannot load the skin file:"), std::string::npos) << r.err;
}

TEST(CommandLineTest, HelpNamesEveryScriptCommand) {
  Result r = Vexocalc("--help");
  EXPECT_EQ(r.status, 0);
  // The leading line break and indent match only the start of a help line, and the trailing space
  // keeps "menubar" from passing for "menu".
  for (const char* command :
       {"type",  "tap",       "down",  "move",    "up",        "hold",       "wait",
        "paste", "clipboard", "copy",  "display", "show",      "memory",     "tooltip",
        "menu",  "menubar",   "beeps", "rotate",  "separator", "screenshot", "quit"})
    EXPECT_NE(r.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
  // Searching backwards from position 0 can match only at the start.
  EXPECT_EQ(Vexocalc("--version").out.rfind("vexocalc ", 0), 0u);
}

TEST(CommandLineTest, WindowWithoutADisplaySaysSoAndNamesHeadless) {
  Result r = Vexocalc("");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}
