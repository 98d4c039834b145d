// The one conversion between UTF-8 at the edges and UTF-16 inside: lenient (U+FFFD
// for what is malformed), strict (nothing at all), and escaped for line output.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/Utf8.h"

namespace {

struct DecodeCase {
  const char* bytes;
  std::u16string lenient;  // what FromUtf8 gives
  bool wellFormed;         // whether FromUtf8Strict takes it
};

const DecodeCase DecodeCases[] = {
    {"abc", u"abc", true},
    {"caf\xC3\xA9", u"caf\u00E9", true},
    {"\xE2\x82\xAC", u"\u20AC", true},
    {"\xF0\x9F\x98\x80", u"\U0001F600", true},
    {"\xF4\x8F\xBF\xBF", u"\U0010FFFF", true},
    {"\xEF\xBF\xBD", u"\uFFFD", true},     // U+FFFD itself, written out
    {"\xC0\xAF", u"\uFFFD\uFFFD", false},  // overlong '/'
    {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD", false},
    {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},            // a surrogate
    {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},  // past U+10FFFF
    {"\xF5\x80\x80", u"\uFFFD\uFFFD\uFFFD", false},            // F5 begins nothing
    {"a\x80z", u"a\uFFFDz", false},                            // a stray continuation byte
    {"\xE2\x82", u"\uFFFD\uFFFD", false},                      // cut short
};

TEST(Utf8, MalformedBytesAreReplacedOrRefused) {
  for (const DecodeCase& c : DecodeCases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(FromUtf8(c.bytes), c.lenient);
    std::optional<std::u16string> strict = FromUtf8Strict(c.bytes);
    EXPECT_EQ(strict.has_value(), c.wellFormed);
    if (strict) {
      EXPECT_EQ(*strict, c.lenient);
    }
  }
}

// A file read in pieces: whatever byte a piece ends at, the text looks like UTF-8
// exactly when it is well-formed and goes beyond ASCII.
TEST(Utf8, SnifferTakesTheTextAsTheStrictReadingDoesWhereverItIsCut) {
  for (const DecodeCase& c : DecodeCases) {
    const std::string text = std::string("x|") + c.bytes;
    const bool beyondAscii = std::any_of(
        text.begin(), text.end(), [](char b) { return static_cast<unsigned char>(b) >= 0x80; });
    for (size_t cut = 0; cut <= text.size(); ++cut) {
      SCOPED_TRACE(std::string(c.bytes) + " cut at " + std::to_string(cut));
      Utf8Sniffer sniffer;
      sniffer.Add(std::string_view(text).substr(0, cut));
      sniffer.Add(std::string_view(text).substr(cut));
      EXPECT_EQ(sniffer.LooksLikeUtf8(), c.wellFormed && beyondAscii);
    }
  }
  Utf8Sniffer latin1;
  latin1.Add(
      "Edit|\xC9"
      "dition\r\n");  // a Latin-1 letter followed by an ASCII one
  EXPECT_FALSE(latin1.LooksLikeUtf8());
}

TEST(Utf8, PairsAreOneFourByteSequenceAndLoneSurrogatesAreReplaced) {
  EXPECT_EQ(ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(ToUtf8(u"x\xD83Dy"), "x\xEF\xBF\xBDy");  // a high surrogate alone
  EXPECT_EQ(ToUtf8(std::u16string(1, u'\xDE00')), "\xEF\xBF\xBD");
  EXPECT_EQ(FromUtf8(ToUtf8(u"\u00E9\u20AC\U0001F600")), u"\u00E9\u20AC\U0001F600");
}

TEST(Utf8, EscapedOutputKeepsATextOnOneLine) {
  EXPECT_EQ(ToUtf8Escaped(u"a\tb\nc\r"), "a\\x09b\\x0ac\\x0d");
  EXPECT_EQ(ToUtf8Escaped(std::u16string(u"\0\x1F\x7F", 3)), "\\x00\\x1f\\x7f");
  EXPECT_EQ(ToUtf8Escaped(u"caf\u00E9 \U0001F600 \\x"), "caf\xC3\xA9 \xF0\x9F\x98\x80 \\x");
  EXPECT_EQ(ToUtf8Escaped(u"\xDC00"), "\xEF\xBF\xBD");
}

}  // namespace
