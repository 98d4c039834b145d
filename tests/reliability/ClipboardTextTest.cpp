// Pasted text from anywhere: the replay types the characters it knows, stops at the
// first it does not, and the calculator goes on afterwards.
#include <gtest/gtest.h>

#include "reliability/Program.h"

namespace {

constexpr size_t Megabyte = 1u << 20;

struct Clip {
  const char* name;
  std::string text;  // UTF-8 as the script carries it
  const char* out;   // the display after the paste, then after "+1="
};

class ClipboardTextTest : public ::testing::TestWithParam<Clip> {};

TEST_P(ClipboardTextTest, ReplaysUpToTheFirstForeignCharacterAndGoesOn) {
  Sandbox box;
  box.InstallBundledSkin();
  RunOptions patient;
  patient.timeout = std::chrono::seconds(300);
  RunResult r = box.Headless(
      {"--script", "-"}, "paste " + GetParam().text + "\ndisplay\ntype +1=\ndisplay\n", patient);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, GetParam().out);
  RecordProperty("seconds", std::to_string(r.seconds));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ClipboardTextTest,
    ::testing::Values(
        // A megabyte read from the clipboard, of which the space ends the replay.
        Clip{"MegabyteAfterASpace", "12 " + std::string(Megabyte, '7'), "12.\n13.\n"},
        Clip{"MegabyteAfterANul", std::string("12\0", 3) + std::string(Megabyte, '7'),
             "12.\n13.\n"},
        // Far more digits than an entry takes: the ninth is the last one kept.
        Clip{"LongRunOfDigits", std::string(5000, '7'), "777777777.\n777777778.\n"},
        // A lone surrogate has no UTF-8 form: it arrives as U+FFFD, which no key has.
        Clip{"EncodedLoneSurrogate",
             "12\xED\xA0\x80"
             "34",
             "12.\n13.\n"},
        Clip{"InvalidUtf8",
             "12\xFF\xFE"
             "34",
             "12.\n13.\n"},
        Clip{"ControlCharacters", "12\x01\x1B[2J34", "12.\n13.\n"},
        // An error inside the paste holds until a 'c' in it clears it.
        Clip{"ErrorThenClear", "1/0=123c45", "45.\n46.\n"},
        Clip{"ErrorToTheEnd", "1/0=123", "Error.\nError.\n"},
        Clip{"NothingKnown", "abc", "0.\n1.\n"}),
    [](const ::testing::TestParamInfo<Clip>& info) { return std::string(info.param.name); });

}  // namespace
