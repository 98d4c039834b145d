// Pasted text from anywhere: the replay types the characters it knows, stops at the
// first it does not or after the first 4096, says what it cut, and the calculator
// goes on afterwards.
#include <gtest/gtest.h>

#include "reliability/Program.h"

namespace {

constexpr size_t Megabyte = 1u << 20;

struct Clip {
  const char* name;
  std::string text;           // UTF-8 as the script carries it
  const char* out;            // the display after the paste, then after "+1="
  const char* cut = nullptr;  // what standard error says was not read; nothing when null
};

std::string Repeat(const std::string& text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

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
  if (GetParam().cut) {
    std::string said = std::string("first 4096 characters of the clipboard are pasted; ") +
                       GetParam().cut + " were not read\n";
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
  } else {
    EXPECT_EQ(r.err.find("not read"), std::string::npos) << r.err;
  }
  RecordProperty("seconds", std::to_string(r.seconds));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ClipboardTextTest,
    ::testing::Values(
        // A megabyte on the clipboard: only its first 4096 characters are read, and
        // the space ends the replay before them.
        Clip{"MegabyteAfterASpace", "12 " + std::string(Megabyte, '7'), "12.\n13.\n", "1044483"},
        // The text ends at its first NUL, so nothing is cut.
        Clip{"MegabyteAfterANul", std::string("12\0", 3) + std::string(Megabyte, '7'),
             "12.\n13.\n"},
        // Far more digits than an entry takes: the ninth is the last one kept.
        Clip{"LongRunOfDigits", std::string(5000, '7'), "777777777.\n777777778.\n", "904"},
        // 35000 additions and their "=": the replay ends after the 2048th "1+".
        Clip{"SeventyThousandKeys", Repeat("1+", 34999) + "1=", "2048.\n2050.\n", "65904"},
        // Exactly the bound: all of it, its closing "=" too, is typed.
        Clip{"FourThousandNinetySixKeys", Repeat("1+", 2047) + "1=", "2048.\n2049.\n"},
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
