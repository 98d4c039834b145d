// UTF-8 at the edges (host file names, the desktop's clipboard and text input, fonts,
// arguments and standard output) and UTF-16 inside the device: the one conversion of
// the program. Malformed input becomes U+FFFD rather than being dropped silently: an
// unpaired surrogate, a stray or truncated byte sequence, an overlong form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t codePoint);
// The code point at text[i], a surrogate pair taken whole, and in *length the units
// it takes (1 or 2); U+FFFD for an unpaired surrogate.
char32_t CodePointAt(std::u16string_view text, size_t i, size_t* length);

// For text that must be taken exactly as given (a value to store): nothing at all
// when the bytes are not well-formed UTF-8, instead of a text with U+FFFD in it.
std::optional<std::u16string> FromUtf8Strict(std::string_view text);
// For text shown one item a line: as ToUtf8, with every control character (below
// U+0020, and U+007F) written as \xNN, so that a tab or a line break inside the
// text cannot split the line ("a\x09b").
std::string ToUtf8Escaped(std::u16string_view text);

// Tells, from bytes read in pieces, whether a text of one byte a character is in
// fact UTF-8: well-formed throughout, with at least one character beyond ASCII, and
// no sequence left unfinished at the end. A text in Latin-1 with an accented letter
// almost never is.
class Utf8Sniffer {
 public:
  void Add(std::string_view piece);
  bool LooksLikeUtf8() const;

 private:
  std::string tail_;  // the start of a sequence that ended the last piece
  bool malformed_ = false, beyondAscii_ = false;
};
