// UTF-8 at the edges (host file names, the desktop's clipboard and text input, fonts,
// arguments and standard output) and UTF-16 inside the device. Malformed input
// becomes U+FFFD rather than being dropped silently: an unpaired surrogate, a stray
// or truncated byte sequence, an overlong form.
#pragma once

#include <string>
#include <string_view>

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t codePoint);
