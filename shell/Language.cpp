/*
 * Picks the language of the sample dictionary from locale settings and builds its file path. The
 * LANGUAGE list is cut at its colons and the single variables are added behind it, so one loop can
 * try the names in order of priority.
 */
#include "shell/Language.h"

#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view SampleLanguages[] = {"de", "fr", "es", "nl", "ja", "ar"};
constexpr std::string_view EnglishNames[] = {"en", "C", "POSIX"};

}  // namespace

std::string SampleLanguage(const char* language, const char* lcAll, const char* lcMessages,
                           const char* lang) {
  std::vector<std::string_view> names;
  for (std::string_view list = language ? language : ""; !list.empty();) {
    size_t colon = list.find(':');
    names.push_back(list.substr(0, colon));
    list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
  }
  for (const char* single : {lcAll, lcMessages, lang})
    if (single) names.push_back(single);
  for (std::string_view name : names) {
    // "de_AT.UTF-8" is cut to "de" and matches; "pt_BR" becomes "pt", matches nothing and lets the
    // next name have its turn, whereas an English name ends the search.
    std::string_view code = name.substr(0, name.find_first_of("_.@"));
    if (code.empty()) continue;
    for (std::string_view english : EnglishNames)
      if (code == english) return "";
    for (std::string_view sample : SampleLanguages)
      if (code == sample) return std::string(sample);
  }
  return "";
}

std::string SampleLanguageFromEnvironment() {
  return SampleLanguage(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                        std::getenv("LANG"));
}

std::string SampleDictionaryFile(const std::string& bundledDeviceRoot,
                                 const std::string& language) {
  return bundledDeviceRoot + "/../dictionaries/Calculator_eng." + language + ".txt";
}
