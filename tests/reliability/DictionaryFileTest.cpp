// Dictionaries from strangers: the program starts on any bytes and shows exactly the
// translations the file's records define, wherever in the file they stand.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "reliability/Program.h"

namespace {

// The menu bar's one button, an error message and the Edit menu's items.
constexpr char Probe[] = "menubar\nmenu\ntype 1/0=\nshow\ntype c2+2=\ndisplay\n";

std::string Garbage(size_t bytes, unsigned seed) {
  std::mt19937 random(seed);
  std::string g(bytes, '\0');
  for (char& c : g) c = char(random() & 0xFF);
  return g;
}

std::string Utf16(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += char(c & 0xFF);
    bytes += char(c >> 8);
  }
  return bytes;
}

struct BadDictionary {
  const char* name;
  std::function<std::string()> bytes;
  const char* out;  // what Probe prints
};

class BadDictionaryTest : public ::testing::TestWithParam<BadDictionary> {};

TEST_P(BadDictionaryTest, RunsWithThePairsTheFileDefines) {
  Sandbox box;
  box.InstallBundledSkin();
  WriteFile(box.Windows() + "/Calculator_eng.txt", GetParam().bytes());
  RunOptions patient;
  patient.timeout = std::chrono::seconds(120);
  RunResult r = box.Headless({"--script", "-"}, Probe, patient);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, GetParam().out);
  RecordProperty("seconds", std::to_string(r.seconds));
  RecordProperty("max_rss_kb", std::to_string(r.maxRssKb));
}

constexpr char English[] = "Edit\nCopy enabled\nPaste greyed\nError\n4.\n";
constexpr char German[] = "Bearbeiten\nKopieren enabled\nPaste greyed\nFehler\n4.\n";
constexpr char Pairs[] = "Edit|Bearbeiten\r\nCopy|Kopieren\r\nError|Fehler\r\n";

// What most editors of this system save: the 8-bit rule reads each accented letter
// as two characters, and the program says how to save the file instead.
TEST(Utf8Dictionary, IsReadByTheEightBitRuleAndTheStartSaysHowToSaveIt) {
  Sandbox box;
  box.InstallBundledSkin();
  const std::string file = box.Windows() + "/Calculator_eng.txt";
  WriteFile(file,
            "Edit|\xC3\x89"
            "dition\r\n");
  RunResult r = box.Headless({"--script", "-"}, "menubar\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "\xC3\x83\xC2\x89"
            "dition\n")
      << "U+00C3 U+0089, byte for byte";
  EXPECT_EQ(r.err,
            "vexocalc: " + file +
                ": this file looks like UTF-8; save it as UTF-16 with its byte-order mark\n");
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadDictionaryTest,
    ::testing::Values(
        BadDictionary{"Plain", [] { return std::string(Pairs); }, German},
        // Random bytes hold no bar-separated record that names a text of the program.
        BadDictionary{"BinaryGarbage", [] { return Garbage(1 << 16, 1); }, English},
        BadDictionary{"PairsThenGarbage", [] { return Pairs + Garbage(1 << 16, 2); }, German},
        BadDictionary{"UnicodeMarkThenGarbage", [] { return "\xFF\xFE" + Garbage(1 << 16, 3); },
                      English},
        // 50 MB of long records, with the program's texts at both ends of it.
        BadDictionary{"FiftyMegabytes",
                      [] {
                        std::string record =
                            std::string(2000, 'x') + "|" + std::string(2000, 'y') + "\r\n";
                        std::string text = "Edit|Bearbeiten\r\nCopy|Kopieren\r\n";
                        while (text.size() < 50u << 20) text += record;
                        return text + "Error|Fehler\r\n";
                      },
                      German},
        // Cut into 4094-character sources with empty translations: the record after
        // it is whole again.
        BadDictionary{"OneEndlessLine",
                      [] {
                        return "Edit|Bearbeiten\r\n" + std::string(20u << 20, 'z') +
                               "\r\nError|Fehler\r\n";
                      },
                      "Bearbeiten\nCopy enabled\nPaste greyed\nFehler\n4.\n"},
        BadDictionary{"EndlessLineWithoutEnd",
                      [] { return "Copy|Kopieren\n" + std::string(8u << 20, 'z'); },
                      "Edit\nKopieren enabled\nPaste greyed\nError\n4.\n"},
        // The last byte of an odd-length UTF-16 file is half a character and is dropped.
        BadDictionary{"OddLengthUtf16",
                      [] { return Utf16(u"Edit|Bearbeiten\r\nError|Fehler") + "\x41"; },
                      "Bearbeiten\nCopy enabled\nPaste greyed\nFehler\n4.\n"},
        // Lone surrogates are kept as the units they are; they only spoil their own pair.
        BadDictionary{"UnpairedSurrogates",
                      [] {
                        return Utf16(std::u16string(
                                         u"Edit|Bearbeiten\xD800\r\n\xDC00|x\r\nCopy\xDBFF|y\r\n") +
                                     u"Error|Fehler\r\n");
                      },
                      "Bearbeiten\xEF\xBF\xBD\nCopy enabled\nPaste greyed\nFehler\n4.\n"},
        BadDictionary{"BigEndianMark",
                      [] { return std::string("\xFE\xFF\0E\0d\0i\0t\0|\0X\0\r\0\n", 18); },
                      English},
        BadDictionary{"NulAfterAPair",
                      [] { return std::string("Edit|Bearbeiten\r\n\0Error|Fehler\r\n", 32); },
                      "Bearbeiten\nCopy enabled\nPaste greyed\nError\n4.\n"}),
    [](const ::testing::TestParamInfo<BadDictionary>& info) {
      return std::string(info.param.name);
    });

}  // namespace
