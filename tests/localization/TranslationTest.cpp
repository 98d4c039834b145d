// Looking texts up: exact, first pair wins, an empty translation is none; the cut
// to the caller's buffer; string-table texts of any length; the message texts.
#include <map>

#include "DeviceFixture.h"
#include "localization/MessageTexts.h"
#include "localization/src/TextLoading.h"
#include "platform/Resources.h"

namespace {

// A failed ASSERT_TRUE ends only this helper, so the calling test goes on with the pairs added
// until then. Add refuses an empty source, so the lists passed in must not hold one.
void AddAll(PairList& list, const Pairs& pairs) {
  for (const auto& [source, translation] : pairs) ASSERT_TRUE(list.Add(source, translation));
}

TEST(DictionaryLookupTest, LookupIsExactAndTheFirstPairCounts) {
  Dictionary dictionary;
  AddAll(dictionary.pairs, {{u"Error", u"Fehler"},
                            {u"Error", u"Irrtum"},
                            {u"Copy", u""},
                            {u"Copy", u"Kopieren"},
                            {u"Paste ", u"Einf\u00FCgen"}});
  struct Case {
    std::u16string text;
    std::u16string found;  // FindTranslation
    std::u16string shown;  // Translate
  } cases[] = {
      {u"Error", u"Fehler", u"Fehler"}, {u"error", u"", u"error"},  // case matters
      {u"Error ", u"", u"Error "},                                  // nothing is trimmed
      {u"Copy", u"", u"Copy"},  // an empty translation is none, later pairs unseen
      {u"Paste", u"", u"Paste"},        {u"Unknown", u"", u"Unknown"}, {u"", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    // "Copy" has an index although nothing is found for it: IndexOf matches the source alone, and
    // the empty translation counts as none in FindTranslation and Translate.
    EXPECT_EQ(dictionary.pairs.IndexOf(c.text) >= 0, c.text == u"Error" || c.text == u"Copy");
    EXPECT_EQ(dictionary.FindTranslation(c.text), c.found);
    char16_t buffer[260];
    int length = dictionary.Translate(c.text, buffer, 260);
    EXPECT_EQ(std::u16string(buffer), c.shown);
    EXPECT_EQ(length, int(c.shown.size()));
  }
  EXPECT_EQ(dictionary.pairs.IndexOf(u"Error"), 0);
  EXPECT_EQ(dictionary.pairs.IndexOf(u"Copy"), 2);
  EXPECT_EQ(Dictionary().pairs.IndexOf(u"Error"), -1);
}

TEST(DictionaryLookupTest, TranslateCutsToTheBuffer) {
  Dictionary dictionary;
  const std::u16string longText(300, u'\u00DF');
  AddAll(dictionary.pairs, {{u"Long", longText}});
  char16_t buffer[260];
  // 260 places hold 259 characters and the closing zero, and the length returned leaves the zero
  // out.
  EXPECT_EQ(dictionary.Translate(u"Long", buffer, 260), 259);
  EXPECT_EQ(std::u16string(buffer), longText.substr(0, 259));
  // An untranslated text is cut the same way.
  EXPECT_EQ(dictionary.Translate(std::u16string(400, u'x'), buffer, 260), 259);
  // Room for one character holds just the closing zero.
  EXPECT_EQ(dictionary.Translate(u"Long", buffer, 1), 0);
  EXPECT_EQ(buffer[0], u'\0');
  // With no room at all not even the zero may be written, and the mark k shows that the buffer
  // stayed untouched.
  buffer[0] = u'k';
  EXPECT_EQ(dictionary.Translate(u"Long", buffer, 0), 0);
  EXPECT_EQ(buffer[0], u'k');
}

TEST(DictionaryLookupTest, AddRefusesAnEmptySourceAndClearEmpties) {
  PairList list;
  EXPECT_FALSE(list.Add(u"", u"x"));
  EXPECT_EQ(list.count, 0);
  AddAll(list, {{u"a", u"b"}, {u"c", u""}});
  EXPECT_EQ(PairsOf(list), (Pairs{{u"a", u"b"}, {u"c", u""}}));
  list.Clear();
  EXPECT_EQ(list.count, 0);
  // Clear drops the array itself, so the lookup after it runs with a null array and a count of 0.
  EXPECT_EQ(list.sources, nullptr);
  EXPECT_EQ(list.IndexOf(u"a"), -1);
}

// A string table that hands out strings of chosen lengths and notes each buffer.
std::map<UINT, std::u16string> FakeStrings;
std::vector<int> Capacities;

// Cuts to capacity - 1 characters and returns the number copied, so a caller sees a cut only as a
// completely filled buffer. An unknown id gives 0 and leaves the buffer as it was.
int FakeLoadString(HINSTANCE, UINT id, LPWSTR buffer, int capacity) {
  Capacities.push_back(capacity);
  auto it = FakeStrings.find(id);
  if (it == FakeStrings.end() || capacity < 1) return 0;
  int n = std::min(int(it->second.size()), capacity - 1);
  std::copy_n(it->second.data(), n, buffer);
  buffer[n] = u'\0';
  return n;
}

TEST(DictionaryLoadTextTest, LongStringsAreLoadedAgainInLargerBuffers) {
  // The buffer grows by 256 until a string leaves at least one place spare besides the zero. 254
  // characters fit 256 places with one to spare; 255 fill them exactly, which looks the same as a
  // cut string, so 512 is tried too. In the same way 511 characters fill 512 places and need 768.
  struct Case {
    size_t length;
    std::vector<int> capacities;
  } cases[] = {
      {0, {256}},
      {1, {256}},
      {254, {256}},
      {255, {256, 512}},
      {510, {256, 512}},
      {511, {256, 512, 768}},
      {2000, {256, 512, 768, 1024, 1280, 1536, 1792, 2048}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::u16string text;
    for (size_t i = 0; i < c.length; ++i) text.push_back(char16_t(u'a' + i % 26));
    FakeStrings = {{7, text}};
    // Length 0 is tested as a missing id, not as an empty string in the table.
    if (c.length == 0) FakeStrings.clear();
    Capacities.clear();
    // Neither TRUE nor FALSE, so the check below fails unless the flag is written in both
    // outcomes.
    BOOL loaded = -1;
    EXPECT_EQ(LoadTextThrough(FakeLoadString, nullptr, 7, &loaded), text);
    EXPECT_EQ(Capacities, c.capacities);
    EXPECT_EQ(loaded, c.length > 0 ? TRUE : FALSE);
  }
}

class DictionaryStringTableTest : public DeviceFixture {};

TEST_F(DictionaryStringTableTest, ProgramStringsAndTheirTranslations) {
  EXPECT_EQ(LoadText(305), u"Result too large");
  EXPECT_EQ(LoadText(307), u"Backspace");
  BOOL loaded = TRUE;
  EXPECT_EQ(LoadText(9999, &loaded), u"");
  EXPECT_EQ(loaded, FALSE);

  HINSTANCE instance = GetModuleHandleW(nullptr);
  Dictionary dictionary;
  char16_t buffer[100];
  const std::u16string skinError = u"Error. Cannot load the skin file:\n%s";
  ASSERT_EQ(dictionary.LoadTranslatedString(instance, 302, buffer, 100), int(skinError.size()));
  EXPECT_EQ(std::u16string(buffer), skinError);

  // The source must hold the line break as the string does.
  const std::u16string translated(120, u'\u00E9');
  AddAll(dictionary.pairs, {{skinError, translated}, {u"Backspace", u"R\u00FCcktaste"}});
  ASSERT_EQ(dictionary.LoadTranslatedString(instance, 302, buffer, 100), 99);
  EXPECT_EQ(std::u16string(buffer), translated.substr(0, 99));
  EXPECT_EQ(dictionary.LoadTranslatedString(instance, 307, buffer, 100), 9);
  EXPECT_EQ(std::u16string(buffer), u"R\u00FCcktaste");
  EXPECT_EQ(dictionary.LoadTranslatedString(instance, 9999, buffer, 100), 0);
}

TEST_F(DictionaryStringTableTest, MessageTextsWithAndWithoutDictionary) {
  Dictionary dictionary;
  AddAll(dictionary.pairs, {{u"Error", u"Fehler"},
                            {u"Result too large", std::u16string(300, u'g')},
                            {u"Undefined", u""}});
  MessageTexts texts;
  // Filling with FALSE leaves the dictionary unused although it has a pair for each text.
  texts.Fill(dictionary, FALSE);
  EXPECT_EQ(texts.bigNumberError, u"Result too large");
  EXPECT_EQ(texts.error, u"Error");
  EXPECT_EQ(texts.undefined, u"Undefined");
  // The second Fill replaces the texts of the first. 300 characters are cut to 259, and
  // "Undefined" keeps the program's own text because its translation is empty.
  texts.Fill(dictionary, TRUE);
  EXPECT_EQ(texts.bigNumberError, std::u16string(259, u'g'));
  EXPECT_EQ(texts.error, u"Fehler");
  EXPECT_EQ(texts.undefined, u"Undefined");
}

}  // namespace
