// Which bundled sample dictionary the environment asks for.
#include <gtest/gtest.h>

#include "shell/Language.h"

namespace {

struct Case {
  const char* language;
  const char* lcAll;
  const char* lcMessages;
  const char* lang;
  const char* chosen;
};

TEST(LanguageTest, TheFirstCodeWithASampleOrEnglishDecides) {
  const Case cases[] = {
      {nullptr, nullptr, nullptr, nullptr, ""},
      {nullptr, nullptr, nullptr, "de_DE.UTF-8", "de"},
      {nullptr, nullptr, nullptr, "fr_CA", "fr"},
      {nullptr, nullptr, nullptr, "nl_BE@euro", "nl"},
      {nullptr, nullptr, nullptr, "es.UTF-8", "es"},
      {nullptr, nullptr, nullptr, "ja_JP.UTF-8", "ja"},
      {"ar_EG:fr", nullptr, nullptr, nullptr, "ar"},
      {"de", nullptr, nullptr, nullptr, "de"},
      // LANGUAGE counts even under the C locale, and comes before all the others.
      {"nl", "C", nullptr, nullptr, "nl"},
      {"fr:de", "es_ES", nullptr, "de_DE", "fr"},
      // Languages without a sample are passed over; English ends the search.
      {"it:pt_BR:de", nullptr, nullptr, nullptr, "de"},
      {"it", nullptr, "es_ES.UTF-8", "de_DE", "es"},
      {"en_GB:de", nullptr, nullptr, "de_DE", ""},
      {nullptr, "C.UTF-8", nullptr, "de_DE", ""},
      {nullptr, "POSIX", nullptr, "fr_FR", ""},
      {"", "", "", "de_DE", "de"},
      {"::", nullptr, nullptr, "de", "de"},
      {nullptr, nullptr, nullptr, "deu_DE", ""},
      {nullptr, nullptr, nullptr, "DE_de", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language ? c.language : "-") + " " + (c.lcAll ? c.lcAll : "-") +
                 " " + (c.lcMessages ? c.lcMessages : "-") + " " + (c.lang ? c.lang : "-"));
    EXPECT_EQ(SampleLanguage(c.language, c.lcAll, c.lcMessages, c.lang), c.chosen);
  }
}

}  // namespace
