// The one integer reader of options, subcommand arguments and script lines.
#pragma once

#include <charconv>
#include <string_view>
#include <system_error>
#include <type_traits>

// The whole of text as an integer of the given base within [low, high]: "12" but
// not "12abc", " 12" or "+12".
template <typename Int>
bool ParseInteger(std::string_view text, std::type_identity_t<Int> low,
                  std::type_identity_t<Int> high, Int* value, int base = 10) {
  Int parsed{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, base);
  if (ec != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high)
    return false;
  *value = parsed;
  return true;
}
