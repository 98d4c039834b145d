// The program's options. `vexocalc` alone is the calculator in a window; --keys and
// --script drive it from the command line (headless unless --window); `settings`
// and `skin` are subcommands with arguments of their own. --help is made from the
// tables of options, script commands and subcommand verbs, so it lists what the
// parsers take.
#pragma once

#include <charconv>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Text.h"

enum class RunMode { Window, Keys, Script, Settings, Skin, Help, Version };

struct Options {
  RunMode mode = RunMode::Window;
  bool headless = false;
  std::string keys;        // --keys, UTF-8
  std::string scriptPath;  // --script; "-" is standard input
  int width = 240;         // --screen WxH
  int height = 320;
  int dpi = 0;           // --dpi; 0: the device's default
  int zoom = 0;          // --zoom; 0: the largest that fits
  std::string root;      // --root: replaces both device roots
  std::string registry;  // --registry
  Text separator;        // --decimal-separator; empty: the locale's
  std::vector<std::string> subcommandArgs;
  // Not an option: the host file of the sample dictionary in the user's language,
  // read when the user has no dictionary of their own; "" for English.
  std::string sampleDictionary;
};

// False with a one-line reason in *error for an unknown option or a bad value. A
// value option given twice takes the last value.
bool ParseCommandLine(const std::vector<std::string>& args, Options* options, std::string* error);
void PrintUsage(std::ostream& out);

// The whole of text as an integer of the given base within [low, high]: "12" but
// not "12abc", " 12" or "+12". The one integer reader of options and script lines.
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

// One line of --help: a name, what follows it, and what it does.
struct HelpEntry {
  const char* name;
  const char* arguments;  // "" for none
  const char* meaning;
};

// The entries as an aligned table, indented by two, the meanings wrapped so that no
// line passes MaxHelpColumns.
inline constexpr size_t MaxHelpColumns = 80;
void PrintHelpTable(std::ostream& out, std::span<const HelpEntry> entries);
