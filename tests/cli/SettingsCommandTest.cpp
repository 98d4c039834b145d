// `vexocalc settings ...` on a store of its own: a session of commands, each with
// the exit code and output a user would see.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/SettingsCommand.h"
#include "support/TempFolder.h"

namespace {

// Runs RunSettingsCommand in-process through tables of steps and compares the exit code, standard
// output and error text of each. The steps of one table share one store and run in order, so a
// later get or list sees what the set, delete and reset steps before it left behind. The store
// path lies in the fixture's temporary folder, away from any real settings. One test plays a whole
// session; the other uses a store path that cannot be opened, then a --registry without its file
// name.
struct Step {
  std::vector<std::string> args;
  int code;
  std::string out;
  std::string errHas;  // a part of the one error line, "" for none
};

class SettingsCommandTest : public ::testing::Test {
 protected:
  // Puts "--registry <store>" in front of the arguments of each step, so the tables hold only what
  // a user types after it. The checks are EXPECTs: a failed step does not end the run, and because
  // state carries over, one failure can cause others further down. Look at the first one reported.
  void Run(const std::vector<Step>& steps, const std::string& store) {
    for (const Step& step : steps) {
      std::vector<std::string> args = {"--registry", store};
      args.insert(args.end(), step.args.begin(), step.args.end());
      std::string shown;
      for (const auto& a : step.args) shown += a + " ";
      // Lives until the end of this loop pass, so a failure message names the command that caused
      // it and no other.
      SCOPED_TRACE(shown);
      std::ostringstream out, err;
      EXPECT_EQ(RunSettingsCommand(args, out, err), step.code);
      EXPECT_EQ(out.str(), step.out);
      // An empty errHas demands silence on the error stream, not merely "don't care"; a successful
      // step that prints a warning fails here.
      if (step.errHas.empty()) {
        EXPECT_EQ(err.str(), "");
      } else {
        EXPECT_NE(err.str().find(step.errHas), std::string::npos) << err.str();
      }
    }
  }

  TempFolder dir_{"vexo-command"};
};

// What `vexocalc settings` shows before anything was stored: the four settings with
// the defaults a first start would write.
const std::string FirstRun =
    "AppPath\tREG_SZ\t\\windows\t(default, not written yet)\n"
    "SkinFolder\tREG_SZ\t\\Windows\t(default, not written yet)\n"
    "FileType\tREG_SZ\tgif\t(default, not written yet)\n"
    "DefaultApp\tREG_SZ\tcalc.exe\t(default, not written yet)\n";

// Order matters throughout. Values are read before anything is stored, to see the defaults, and
// names match whatever their case: SkinFolder is set, then read as skinfolder. A list shows stored
// values first and unwritten defaults last, so inserting a set step changes the expected text of
// the lists after it.
TEST_F(SettingsCommandTest, ASessionOfCommands) {
  const std::string store = (dir_.Path() / "registry.sqlite3").string();
  // Worked values: the bytes 0000000000002840 are a little-endian double, 0x4028000000000000,
  // which is 12; 000000000000f8bf is -1.5, and the blanks typed between its bytes are dropped. A
  // dword given as 0x10 lists as 16 and -1 wraps to 4294967295, while 4294967296 needs a 33rd bit
  // and is refused. Exit code 1 goes with a name that has no value, 2 with arguments that are
  // refused.
  Run(
      {
          {{}, 0, FirstRun, ""},
          {{"list"}, 0, FirstRun, ""},
          {{"get", "SkinFolder"}, 0, "\\Windows\n", ""},
          {{"get", "AppPath"}, 0, "\\windows\n", ""},
          {{"get", "IsMem"}, 0, "0\n", ""},
          {{"get", "Cur"}, 1, "", "no value named Cur"},
          {{"set", "SkinFolder", "\\Skins\\Dark"}, 0, "", ""},
          {{"get", "skinfolder"}, 0, "\\Skins\\Dark\n", ""},
          {{"set-binary", "Cur", "0000000000002840"}, 0, "", ""},
          {{"set-dword", "IsMem", "1"}, 0, "", ""},
          {{"set-binary", "InMemory", "00 00 00 00 00 00 f8 bf"}, 0, "", ""},
          {{"set-dword", "1", "0x10"}, 0, "", ""},
          {{"set-dword", "2", "-1"}, 0, "", ""},
          {{"set", "FileType", "p\tn\xC3\xA9"}, 0, "", ""},
          {{"list"},
           0,
           "SkinFolder\tREG_SZ\t\\Skins\\Dark\n"
           "Cur\tREG_BINARY\t0000000000002840 (12)\n"
           "IsMem\tREG_DWORD\t1\n"
           "InMemory\tREG_BINARY\t000000000000f8bf (-1.5)\n"
           "1\tREG_DWORD\t16\n"
           "2\tREG_DWORD\t4294967295\n"
           "FileType\tREG_SZ\tp\\x09n\xC3\xA9\n"
           "AppPath\tREG_SZ\t\\windows\t(default, not written yet)\n"
           "DefaultApp\tREG_SZ\tcalc.exe\t(default, not written yet)\n",
           ""},
          {{"set", "Cur", "12"}, 2, "", "Cur holds a REG_BINARY value"},
          {{"set-dword", "SkinFolder", "1"}, 2, "", "holds a REG_SZ value"},
          {{"set-dword", "3", "4294967296"}, 2, "", "not a 32-bit number"},
          {{"set-dword", "3", "12abc"}, 2, "", "not a 32-bit number"},
          {{"set-binary", "Cur", "123"}, 2, "", "not hexadecimal"},
          {{"set-binary", "Cur", "zz"}, 2, "", "not hexadecimal"},
          {{"set", "FileType", "\xFF"}, 2, "", "not valid UTF-8"},
          {{"set", "Custom", "x"}, 2, "", "not a value this program reads"},
          {{"get", "Custom"}, 1, "", "no value named Custom"},
          {{"set", "Custom", "x", "--force"}, 0, "", ""},
          {{"set-dword", "--force", "Other", "1"}, 0, "", ""},
          {{"delete", "other"}, 0, "", ""},
          {{"get", "Custom"}, 0, "x\n", ""},
          {{"set", "--force", "Skinfolder", "\\Dark"}, 0, "", ""},
          {{"delete", "custom"}, 0, "", ""},
          {{"delete", "Custom"}, 1, "", "no value named Custom"},
          {{"reset", "Nothing"}, 2, "", "not a value this program reads"},
          {{"reset", "skinfolder"}, 0, "", ""},
          {{"get", "SkinFolder"}, 0, "\\Windows\n", ""},
          {{"reset", "--state", "Cur"}, 2, "", "--state goes with reset alone"},
          {{"set", "FileType", "png", "--state"}, 2, "", "--state goes with reset alone"},
          {{"reset", "--force"}, 2, "", "--force goes with set"},
          // The settings go back; the saved display, flags and memory stay.
          {{"reset"}, 0, "", ""},
          {{"list"},
           0,
           "SkinFolder\tREG_SZ\t\\Windows\n"
           "Cur\tREG_BINARY\t0000000000002840 (12)\n"
           "IsMem\tREG_DWORD\t1\n"
           "InMemory\tREG_BINARY\t000000000000f8bf (-1.5)\n"
           "1\tREG_DWORD\t16\n"
           "2\tREG_DWORD\t4294967295\n"
           "FileType\tREG_SZ\tgif\n"
           "AppPath\tREG_SZ\t\\windows\n"
           "DefaultApp\tREG_SZ\tcalc.exe\n",
           ""},
          {{"reset", "--state"}, 0, "", ""},
          {{"list"},
           0,
           "SkinFolder\tREG_SZ\t\\Windows\n"
           "IsMem\tREG_DWORD\t0\n"
           "1\tREG_DWORD\t0\n"
           "2\tREG_DWORD\t0\n"
           "FileType\tREG_SZ\tgif\n"
           "AppPath\tREG_SZ\t\\windows\n"
           "DefaultApp\tREG_SZ\tcalc.exe\n"
           "3\tREG_DWORD\t0\n",
           ""},
          {{"frobnicate"}, 2, "", "unknown command 'frobnicate'"},
          {{"get"}, 2, "", "wrong number of arguments"},
          {{"set", "A", "b", "c"}, 2, "", "wrong number of arguments"},
          {{"path"}, 0, store + "\n", ""},
          {{"--bogus"}, 2, "", "unknown option '--bogus'"},
      },
      store);
}

TEST_F(SettingsCommandTest, AStoreThatCannotBeWrittenFailsWithAMessage) {
  { std::ofstream(dir_.Path() / "plain-file") << "x"; }
  // A regular file stands where a folder is needed, so opening the store fails even for root,
  // which a folder without write permission would not ensure.
  const std::string store = (dir_.Path() / "plain-file" / "registry.sqlite3").string();
  // This captures the stderr of the process, which is separate from the err stream the steps
  // check. GoogleTest allows one such capture at a time, so it has to be ended below before
  // another can start.
  testing::internal::CaptureStderr();  // the store's own line about the file
  Run(
      {
          {{"set", "SkinFolder", "x"}, 1, "", "cannot be written"},
          {{"list"}, 1, "", "cannot be read"},
      },
      store);
  testing::internal::GetCapturedStderr();

  std::ostringstream out, err;
  // With no file name after it, --registry is a usage error, code 2, unlike the code 1 of a store
  // that fails to open.
  EXPECT_EQ(RunSettingsCommand({"--registry"}, out, err), 2);
  EXPECT_NE(err.str().find("--registry needs a file name"), std::string::npos);
}

}  // namespace
