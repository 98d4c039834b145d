// The dictionary reader on files made byte for byte: both encodings, terminators,
// escapes, NUL, the window of 4094 characters and files that are not dictionaries.
#include <random>

#include "DeviceFixture.h"
#include "localization/src/RecordParser.h"

namespace {

struct FileCase {
  const char* name;
  Bytes bytes;
  Pairs expected;
};

const std::u16string TwoLines = u"S1|T1\r\nS2|T2\r\n";

std::vector<FileCase> FileCases() {
  return {
      {"Utf16TwoLines", Utf16(TwoLines), {{u"S1", u"T1"}, {u"S2", u"T2"}}},
      {"EightBitTwoLines", Latin1(TwoLines), {{u"S1", u"T1"}, {u"S2", u"T2"}}},
      {"MarkOnly", {0xFF, 0xFE}, {}},
      {"Empty", {}, {}},
      {"OneByte", {'A'}, {{u"A", u""}}},
      {"EightBitIsLatin1", {'c', 'a', 'f', 0xE9, '|', 0xC4, '\n'}, {{u"caf\u00E9", u"\u00C4"}}},
      {"Utf16BeyondLatin1", Utf16(u"\u4E2D|\U0001F600\n"), {{u"\u4E2D", u"\U0001F600"}}},
      // Other marks are plain 8-bit characters.
      {"BigEndianMarkIsText", {0xFE, 0xFF, 'a', '|', 'b'}, {{u"\u00FE\u00FFa", u"b"}}},
      {"Escapes", Latin1(u"x\\ny|p\\|q\\\\r\r\n"), {{u"x\ny", u"p|q\\r"}}},
      {"EscapedCrAndLineBreak", Latin1(u"a\\rb|c\\\nd\n"), {{u"a\rb", u"c\nd"}}},
      {"TrailingBackslashDropped", Latin1(u"S|T\\"), {{u"S", u"T"}}},
      {"TrailingBackslashInSource", Latin1(u"S\\"), {{u"S", u""}}},
      {"NulEndsText",
       Latin1(std::u16string(u"A|B\r\nC|D\r\n\0E|F\r\n", 16)),
       {{u"A", u"B"}, {u"C", u"D"}}},
      {"NulInsideField", Utf16(std::u16string(u"A|B\0C|D", 7)), {{u"A", u"B"}}},
      {"DuplicatesKept", Latin1(u"S|1\nS|2\n"), {{u"S", u"1"}, {u"S", u"2"}}},
      {"LineWithoutBarCrLf", Latin1(u"S\r\nA|B\r\n"), {{u"S", u""}, {u"A", u"B"}}},
      // Ended by LF alone, the next line's first field becomes the translation.
      {"LineWithoutBarLf", Latin1(u"S\nA|B\nC|D\n"), {{u"S", u"A"}, {u"B", u"C"}, {u"D", u""}}},
      {"BlankLinesSkipped", Latin1(u"\r\n\r\nA|B\r\n\n\nC|D"), {{u"A", u"B"}, {u"C", u"D"}}},
      {"ThreeFields", Latin1(u"S|T|U\r\n"), {{u"S", u"T"}, {u"U", u""}}},
      {"EmptySourceDropped", Latin1(u"|T\r\nA|B\r\n"), {{u"T", u""}, {u"A", u"B"}}},
      {"NoFinalLineBreak", Utf16(u"A|B"), {{u"A", u"B"}}},
      // The last single byte of an odd-length UTF-16 file is dropped.
      {"Utf16OddLength",
       [] {
         Bytes b = Utf16(u"A|B\r\nC|D");
         b.push_back('E');
         return b;
       }(),
       {{u"A", u"B"}, {u"C", u"D"}}},
      {"Utf16OddLengthOneByte", {0xFF, 0xFE, 'x'}, {}},
  };
}

class DictionaryReaderTest : public DeviceFixture {};

TEST_F(DictionaryReaderTest, FilesGiveTheirPairsInOrder) {
  for (const FileCase& c : FileCases()) {
    SCOPED_TRACE(c.name);
    WriteFile(TestFileHost, c.bytes);
    Dictionary dictionary;
    EXPECT_TRUE(dictionary.Load(TestFile));
    EXPECT_EQ(PairsOf(dictionary.pairs), c.expected);
  }
}

// Told apart by the bytes, wherever the reader's window cuts them.
TEST_F(DictionaryReaderTest, AnEightBitFileInUtf8IsToldApart) {
  const std::string window(2 * 4096 - 1, 'x');  // puts the next letter across a read
  const struct {
    const char* name;
    Bytes bytes;
    bool utf8;
  } cases[] = {
      {"Utf8", {'E', '|', 0xC3, 0x89, 'd', '\n'}, true},
      {"Utf8AcrossARead",
       [&] {
         Bytes b(window.begin(), window.end());
         b.insert(b.end(), {0xE2, 0x82, 0xAC, '|', 'e', '\n'});
         return b;
       }(),
       true},
      {"Utf8AtTheStart", {0xC3, 0x89, '|', 'E'}, true},
      {"Latin1", Latin1(u"E|\u00C9d\n"), false},
      {"Ascii", Latin1(u"Edit|Edit\n"), false},
      {"Utf8ThenLatin1", {0xC3, 0x89, '|', 0xC9, 'd'}, false},
      {"Utf16", Utf16(u"E|\u00C9d\n"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(TestFileHost, c.bytes);
    Dictionary dictionary;
    ASSERT_TRUE(dictionary.Load(TestFile));
    EXPECT_EQ(dictionary.utf8Lookalike, c.utf8 ? TestFile : Text());
  }
  Dictionary dictionary;
  WriteFile(TestFileHost, {'E', '|', 0xC3, 0x89, '\n'});
  ASSERT_TRUE(dictionary.Load(TestFile));
  EXPECT_FALSE(dictionary.Load(u"\\Windows\\Missing.txt"));
  EXPECT_EQ(dictionary.utf8Lookalike, Text()) << "only of the file loaded last";
  EXPECT_EQ(PairsOf(dictionary.pairs), (Pairs{{u"E", u"\u00C3\u0089"}})) << "the 8-bit rule stays";
}

TEST_F(DictionaryReaderTest, MissingFileIsNotOpenedAndChangesNothing) {
  Dictionary dictionary;
  ASSERT_TRUE(dictionary.pairs.Add(u"Kept", u"Behalten"));
  EXPECT_FALSE(dictionary.Load(u"\\Windows\\Missing.txt"));
  std::filesystem::create_directories(UserRoot() / "Windows" / "Folder.txt");
  EXPECT_FALSE(dictionary.Load(u"\\Windows\\Folder.txt"));
  EXPECT_EQ(PairsOf(dictionary.pairs), (Pairs{{u"Kept", u"Behalten"}}));
}

// A line longer than the window is cut after its 4094th character, and reading goes
// on after the cut as at the start of a record.
TEST_F(DictionaryReaderTest, LongLineIsCutAtTheWindow) {
  const std::u16string line(5000, u'a');
  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "UTF-16" : "8-bit");
    std::u16string text = line + u"\r\nS|T\r\n";
    WriteFile(TestFileHost, wide ? Utf16(text) : Latin1(text));
    Dictionary dictionary;
    ASSERT_TRUE(dictionary.Load(TestFile));
    EXPECT_EQ(PairsOf(dictionary.pairs),
              (Pairs{{line.substr(0, 4094), u""}, {line.substr(4094), u""}, {u"S", u"T"}}));
  }
}

// Records of at most 4094 characters are never split, wherever they fall in the file.
TEST_F(DictionaryReaderTest, RecordsAcrossManyWindowsStayWhole) {
  Pairs expected;
  std::u16string text;
  for (int i = 0; i < 3000; ++i) {
    std::u16string n;
    for (char c : std::to_string(i)) n.push_back(char16_t(c));
    expected.push_back({u"key" + n, u"w\u00E4rt\n" + n});
    text += u"key" + n + u"|w\u00E4rt\\n" + n + u"\r\n";
  }
  // One record of exactly 4094 characters (CR LF included) after them all.
  std::u16string big = std::u16string(2000, u's') + u"|" + std::u16string(2091, u't');
  text += big + u"\r\n";
  expected.push_back({std::u16string(2000, u's'), std::u16string(2091, u't')});
  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "UTF-16" : "8-bit");
    WriteFile(TestFileHost, wide ? Utf16(text) : Latin1(text));
    Dictionary dictionary;
    ASSERT_TRUE(dictionary.Load(TestFile));
    EXPECT_EQ(PairsOf(dictionary.pairs), expected);
  }
}

// A file of more pairs than any program text needs is cut, so memory stays bounded.
TEST_F(DictionaryReaderTest, AHugeFileIsCutAtTheLimitOfPairs) {
  std::string text;
  for (int i = 0; i < 70000; ++i) text += "k" + std::to_string(i) + "|v\n";
  WriteFile(TestFileHost, Bytes(text.begin(), text.end()));
  Dictionary dictionary;
  ASSERT_TRUE(dictionary.Load(TestFile));
  ASSERT_EQ(dictionary.pairs.count, 65536);
  EXPECT_EQ(dictionary.FindTranslation(u"k65535"), u"v");
  EXPECT_EQ(dictionary.FindTranslation(u"k65536"), u"");
  EXPECT_EQ(dictionary.pairsNotRead, 70000 - 65536);
}

// Whatever the bytes, reading ends normally with sources no longer than the window.
TEST_F(DictionaryReaderTest, ArbitraryBytesGiveSomePairs) {
  std::mt19937 random(5);
  for (int round = 0; round < 20; ++round) {
    Bytes bytes(size_t(random() % 20000));
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    if (round % 2 == 0 && bytes.size() >= 2) bytes[0] = 0xFF, bytes[1] = 0xFE;
    WriteFile(TestFileHost, bytes);
    Dictionary dictionary;
    ASSERT_TRUE(dictionary.Load(TestFile));
    for (const auto& [source, translation] : PairsOf(dictionary.pairs)) {
      EXPECT_FALSE(source.empty());
      EXPECT_LE(source.size(), 4094u);
      EXPECT_LE(translation.size(), 4094u);
    }
  }
}

TEST(DictionaryRecordTest, FieldStopsAtTheWindowEnd) {
  // A caller's text longer than the field buffer ends the field when it is full.
  std::u16string text(3 * WindowChars, u'z');
  FieldBuffer field;
  EXPECT_EQ(ParseField(text.c_str(), 0, field), WindowChars);
  EXPECT_EQ(field.View(), std::u16string(WindowChars, u'z'));
  FieldBuffer source, translation;
  EXPECT_EQ(ParseRecord(u"", source, translation), 0);
  // A lone backslash is used up though it gives no character.
  EXPECT_EQ(ParseRecord(u"\\", source, translation), 1);
  EXPECT_EQ(source.length, 0);
}

// Running out of memory loses the pair being added and nothing else.
TEST_F(DictionaryReaderTest, PairThatDoesNotFitIsLost) {
  static int calls;
  static int failAt;
  calls = 0;
  failAt = 0;
  auto failing = [](void* block, std::size_t bytes) -> void* {
    return ++calls == failAt ? nullptr : std::realloc(block, bytes);
  };
  WriteFile(TestFileHost, Latin1(u"A|1\nB|2\nC|3\n"));
  // Each pair makes four blocks: the two arrays grown, then the two copies.
  for (int block = 1; block <= 4; ++block) {
    SCOPED_TRACE(block);
    calls = 0;
    failAt = 4 + block;  // a block of the second pair
    PairList::reallocate = failing;
    Dictionary dictionary;
    EXPECT_TRUE(dictionary.Load(TestFile));
    PairList::reallocate = std::realloc;
    EXPECT_EQ(PairsOf(dictionary.pairs), (Pairs{{u"A", u"1"}, {u"C", u"3"}}));
  }
}

}  // namespace
