/*
 * Converts text between UTF-16 and UTF-8 one code point at a time, always running to the end of
 * its input. ToUtf8 joins surrogate pairs itself and hands the code point to AppendUtf8. FromUtf8
 * has DecodeAt read a code point and report the bytes it took, then writes it through AppendUtf16.
 */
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

// The code point starting at text[i] and its length in bytes; U+FFFD and 1 when
// the bytes there are not a well-formed sequence.
char32_t DecodeAt(std::string_view text, size_t i, size_t* length) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  *length = 1;
  if (lead < 0x80) return lead;
  size_t count = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (lead >= 0xF8) count = 0;
  // A failure leaves the length at 1, so FromUtf8 resumes at the very next byte: E2 82 at the end
  // of a text gives two U+FFFD, not one.
  if (count == 0 || i + count > text.size()) return Replacement;
  char32_t c = lead & (0xFF >> (count + 1));
  for (size_t k = 1; k < count; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return Replacement;
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  // Indexed by sequence length, this rejects overlong forms: E0 80 80 decodes to 0, below the
  // 0x800 a three-byte sequence must reach.
  static constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < Smallest[count] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return Replacement;
  *length = count;
  return c;
}

}  // namespace

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = Replacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t length = 1;
    AppendUtf16(out, DecodeAt(text, i, &length));
    i += length;
  }
  return out;
}
