// The user's language, for the sample dictionary read when the user has none of
// their own. The environment is read here, at the top, and the choice handed down
// to the device as a bundled file; the dictionary reader never looks at it.
#pragma once

#include <string>

// Where the user's own dictionary goes by default (the AppPath folder's default);
// the sample stands in for it there while the user has none.
inline constexpr char16_t SampleDictionaryPath[] = u"\\windows\\Calculator_eng.txt";

// The first language code (what comes before '_', '.' or '@') among LANGUAGE (a
// colon-separated list), LC_ALL, LC_MESSAGES and LANG, in that order, that has a
// bundled sample: "de", "fr", "es", "nl", "ja" or "ar". "" for English: when "en", "C" or
// "POSIX" comes first, or nothing matches. Unlike gettext, LANGUAGE counts even
// under the C locale. Null or empty values are skipped.
std::string SampleLanguage(const char* language, const char* lcAll, const char* lcMessages,
                           const char* lang);
std::string SampleLanguageFromEnvironment();

// The bundled sample of that language, beside the bundled device data
// (share/vexocalc/dictionaries/Calculator_eng.de.txt).
std::string SampleDictionaryFile(const std::string& bundledDeviceRoot, const std::string& language);
