// Where the program keeps and reads the user's own files when the environment does
// not say: never in the folder it was started from, which anyone may have written
// (a start from /tmp).
#include <gtest/gtest.h>
#include <pwd.h>

#include <filesystem>

#include "reliability/Program.h"

namespace fs = std::filesystem;

namespace {

// A uid no passwd entry names: a user without any home.
constexpr uid_t Homeless = 54321;

constexpr char Probe[] = "menubar\nmenu\ntype 1/0=\nshow\n";
constexpr char English[] = "Edit\nCopy enabled\nPaste greyed\nError\n";

struct NoHomeCase {
  const char* name;
  std::vector<std::string> home;  // HOME=..., or nothing for no HOME at all
  std::string plantedBelow;       // where "~" would lead from the start folder
};

void PrintTo(const NoHomeCase& c, std::ostream* out) { *out << c.name; }

class NoHomeTest : public ::testing::TestWithParam<NoHomeCase> {};

TEST_P(NoHomeTest, NothingInTheStartFolderIsUsed) {
  if (std::string why = WhyUsersCannotSwitch(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(getpwuid(Homeless), nullptr) << "uid " << Homeless << " has a passwd entry here";
  Sandbox box;
  box.ShareWithOthers(box.Base());
  // What another user left in the folder the calculator is started from.
  const std::string planted = box.Path(GetParam().plantedBelow + ".local/share/vexocalc/device");
  fs::create_directories(planted + "/Windows");
  WriteFile(planted + "/Windows/Calculator_eng.txt", "Edit|PLANTED\r\nError|PLANTED\r\n");

  RunOptions run;
  run.args = {"--headless", "--script", "-"};
  run.input = Probe;
  run.user = Homeless;
  run.unset = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"};
  run.environment = GetParam().home;
  RunResult r = box.Run(run);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, English) << "a dictionary from the start folder was shown";
  EXPECT_NE(r.err.find("vexocalc: this user has no home folder"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Homes, NoHomeTest,
                         ::testing::Values(NoHomeCase{"Unset", {}, ""},
                                           NoHomeCase{"Empty", {"HOME="}, ""},
                                           NoHomeCase{"Relative", {"HOME=home"}, "home/"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
