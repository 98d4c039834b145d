#include "platform/Utf8.h"

namespace {

constexpr char32_t Replacement = 0xFFFD;

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

namespace {

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += char16_t(c);
  } else {
    c -= 0x10000;
    out += char16_t(0xD800 + (c >> 10));
    out += char16_t(0xDC00 + (c & 0x3FF));
  }
}

// The bytes a sequence starting with lead takes; 0 when lead starts none.
size_t SequenceLength(unsigned char lead) {
  // F5 to FF begin no sequence (they would pass U+10FFFF), C0 and C1 only overlong ones.
  return lead < 0x80    ? 1
         : lead >= 0xF5 ? 0
         : lead >= 0xF0 ? 4
         : lead >= 0xE0 ? 3
         : lead >= 0xC2 ? 2
                        : 0;
}

// The code point starting at text[i] and its length in bytes; U+FFFD and 1 when
// the bytes there are not a well-formed sequence.
char32_t DecodeAt(std::string_view text, size_t i, size_t* length) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  *length = 1;
  if (lead < 0x80) return lead;
  size_t count = SequenceLength(lead);
  if (count == 0 || i + count > text.size()) return Replacement;
  char32_t c = lead & (0xFF >> (count + 1));
  for (size_t k = 1; k < count; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return Replacement;
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  static constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < Smallest[count] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return Replacement;
  *length = count;
  return c;
}

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }

void AppendEscape(std::string& out, char32_t c) {
  static constexpr char Hex[] = "0123456789abcdef";
  out += "\\x";
  out += Hex[c >> 4];
  out += Hex[c & 15];
}

// Decodes the whole text; with strict set, false at the first malformed sequence.
bool Decode(std::string_view text, bool strict, std::u16string& out) {
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t length = 1;
    char32_t c = DecodeAt(text, i, &length);
    // U+FFFD spelled out in the input is three bytes long; a replaced sequence is one.
    if (strict && c == Replacement && length == 1) return false;
    AppendUtf16(out, c);
    i += length;
  }
  return true;
}

}  // namespace

char32_t CodePointAt(std::u16string_view text, size_t i, size_t* length) {
  char32_t c = text[i];
  *length = 1;
  if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
      text[i + 1] <= 0xDFFF) {
    *length = 2;
    return 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
  }
  return c >= 0xD800 && c <= 0xDFFF ? Replacement : c;
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0, length = 1; i < text.size(); i += length)
    AppendUtf8(out, CodePointAt(text, i, &length));
  return out;
}

std::string ToUtf8Escaped(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0, length = 1; i < text.size(); i += length) {
    char32_t c = CodePointAt(text, i, &length);
    if (IsControl(c))
      AppendEscape(out, c);
    else
      AppendUtf8(out, c);
  }
  return out;
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  Decode(text, false, out);
  return out;
}

std::optional<std::u16string> FromUtf8Strict(std::string_view text) {
  std::u16string out;
  if (!Decode(text, true, out)) return std::nullopt;
  return out;
}

bool Utf8Sniffer::LooksLikeUtf8() const { return !malformed_ && beyondAscii_ && tail_.empty(); }

void Utf8Sniffer::Add(std::string_view piece) {
  if (malformed_) return;
  std::string joined;
  if (!tail_.empty()) {
    joined = tail_ + std::string(piece);
    piece = joined;
    tail_.clear();
  }
  for (size_t i = 0; i < piece.size();) {
    const auto lead = static_cast<unsigned char>(piece[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const size_t count = SequenceLength(lead);
    if (count != 0 && i + count > piece.size()) {
      tail_ = piece.substr(i);  // the next piece completes it, or nothing does
      return;
    }
    size_t length = 1;
    DecodeAt(piece, i, &length);
    if (length == 1) {
      malformed_ = true;
      return;
    }
    beyondAscii_ = true;
    i += length;
  }
}
