// A bad script line is named by its number and its first 80 characters: however long
// the line, standard error gets one short line, and never a control character.
#include <gtest/gtest.h>

#include "reliability/Program.h"

namespace {

struct BadLine {
  const char* name;
  std::string script;
  std::string said;  // all of standard error
};

std::string Times(const std::string& text, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += text;
  return out;
}

class ScriptLineTest : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptLineTest, NamesTheLineByNumberAndItsFirstEightyCharacters) {
  Sandbox box;
  box.InstallBundledSkin();
  RunResult r = box.Headless({"--script", "-"}, GetParam().script);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, GetParam().said);
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
  RecordProperty("seconds", std::to_string(r.seconds));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptLineTest,
    ::testing::Values(
        BadLine{"HundredThousandCharacters", "type 1\n\n" + Times("x", 100000) + "\n",
                "vexocalc: script line 3: " + Times("x", 80) + "...: unknown command '" +
                    Times("x", 20) + "...'\n"},
        BadLine{"LongArgument", "separator " + Times("9", 5000) + "\n",
                "vexocalc: script line 1: separator " + Times("9", 70) +
                    "...: needs one character, not '" + Times("9", 20) + "...'\n"},
        BadLine{"EightyCharactersAreShownWhole", "tap " + Times("k", 76) + "\n",
                "vexocalc: script line 1: tap " + Times("k", 76) + ": needs one key code, not '" +
                    Times("k", 20) + "...'\n"},
        // Characters, not bytes: each of these takes two.
        BadLine{"MultibyteCharacters", Times("\xC3\xA9", 100) + "\n",
                "vexocalc: script line 1: " + Times("\xC3\xA9", 80) + "...: unknown command '" +
                    Times("\xC3\xA9", 20) + "...'\n"},
        BadLine{"TerminalControls", "separator \x1b[2J\x07\n",
                "vexocalc: script line 1: separator ?[2J?: needs one character, not '?[2J?'\n"}),
    [](const ::testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

}  // namespace
