// The program's options. `vexocalc` alone is the calculator in a window; --keys and
// --script drive it from the command line (headless unless --window); `settings`
// and `skin` are subcommands with arguments of their own. --help is made from the
// tables of options, script commands and subcommand verbs, so it lists what the
// parsers take.
#pragma once

#include <ostream>
#include <string>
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
