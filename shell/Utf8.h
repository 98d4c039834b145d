// UTF-8 at the program's edges (arguments, scripts, standard output) and UTF-16
// inside. Malformed input becomes U+FFFD rather than being dropped silently.
#pragma once

#include <string>
#include <string_view>

#include "engine/Text.h"

std::string ToUtf8(std::u16string_view text);
Text FromUtf8(std::string_view text);
