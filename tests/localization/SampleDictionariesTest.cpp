// The dictionaries shipped for users load with a translation of every text the
// program shows.
#include <fstream>
#include <iterator>

#include "DeviceFixture.h"

namespace {

const Text ShownTexts[] = {
    u"Result too large",
    u"Error",
    u"Undefined",
    u"Backspace",
    u"Set Memory",
    u"Error. Cannot load the skin file:\n%s",
    u"Edit",
    u"Copy",
    u"Paste",
    // The keys' names a screen reader says ("Backspace" is the hint's text too).
    u"Zero",
    u"One",
    u"Two",
    u"Three",
    u"Four",
    u"Five",
    u"Six",
    u"Seven",
    u"Eight",
    u"Nine",
    u"Decimal point",
    u"Plus",
    u"Minus",
    u"Multiply",
    u"Divide",
    u"Equals",
    u"Percent",
    u"Reciprocal",
    u"Square root",
    u"Change sign",
    u"Clear",
    u"Memory clear",
    u"Memory recall",
    u"Memory add",
    u"Memory store",
};

class SampleDictionariesTest : public DeviceFixture {};

TEST_F(SampleDictionariesTest, EachTranslatesEveryShownText) {
  struct Case {
    const char* file;
    bool wide;
    Text edit;
    Text bigNumber;  // the calculators' own short word: the display shows it whole
  } cases[] = {
      {"Calculator_eng.de.txt", false, u"Bearbeiten", u"\u00DCberlauf"},
      {"Calculator_eng.fr.txt", false, u"\u00C9dition", u"D\u00E9passement"},
      {"Calculator_eng.es.txt", true, u"Edici\u00F3n", u"Desbordamiento"},
      {"Calculator_eng.nl.txt", true, u"Bewerken", u"Overloop"},
      {"Calculator_eng.ja.txt", true, u"\u7DE8\u96C6", u"\u6841\u3042\u3075\u308C"},
      {"Calculator_eng.ar.txt", true, u"\u062A\u062D\u0631\u064A\u0631", u"\u0641\u064A\u0636"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::ifstream in(std::string(VEXOCALC_SOURCE_DIR) + "/data/dictionaries/" + c.file,
                     std::ios::binary);
    ASSERT_TRUE(in);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0] == 0xFF && bytes[1] == 0xFE, c.wide);
    WriteFile(TestFileHost, bytes);
    Dictionary dictionary;
    ASSERT_TRUE(dictionary.Load(TestFile));
    ASSERT_EQ(dictionary.pairs.count, int(std::size(ShownTexts)));
    for (int i = 0; i < dictionary.pairs.count; ++i) {
      EXPECT_EQ(Text(dictionary.pairs.sources[i]), ShownTexts[i]);
      EXPECT_NE(Text(dictionary.pairs.translations[i]), u"");
    }
    EXPECT_EQ(dictionary.FindTranslation(u"Edit"), c.edit);
    EXPECT_EQ(dictionary.FindTranslation(u"Result too large"), c.bigNumber);
    // The skin error message is loaded into room for 99 characters and keeps its
    // line break and the one place of the file name.
    Text skinError = dictionary.FindTranslation(ShownTexts[5]);
    EXPECT_LE(skinError.size(), 99u);
    EXPECT_NE(skinError.find(u'\n'), Text::npos);
    EXPECT_NE(skinError.find(u"%s"), Text::npos);
    EXPECT_EQ(skinError.find(u"%s"), skinError.rfind(u"%s"));
  }
}

}  // namespace
