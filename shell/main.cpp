// vexocalc: the calculator in a window, driven from the command line, or one of
// its subcommands.
#include <iostream>
#include <string>
#include <vector>

#include "shell/Application.h"
#include "shell/CommandLine.h"
#include "shell/Language.h"
#include "shell/SettingsCommand.h"
#include "shell/SkinCommand.h"

#ifndef VEXOCALC_VERSION
// Has to be a string literal, because the version text is built by joining adjacent literals.
#define VEXOCALC_VERSION "unknown"
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Options options;
  std::string error;
  if (!ParseCommandLine(args, &options, &error)) {
    std::cerr << "vexocalc: " << error << '\n';
    return 2;
  }
  // Runs after parsing, so a language from the environment replaces whatever sampleDictionary held
  // by then; an empty one changes nothing.
  if (std::string language = SampleLanguageFromEnvironment(); !language.empty())
    options.sampleDictionary = SampleDictionaryFile(BundledDeviceRoot(), language);
  switch (options.mode) {
    case RunMode::Help: PrintUsage(std::cout); return 0;
    case RunMode::Version:
      std::cout << "vexocalc " VEXOCALC_VERSION
                   "\n"
                   "Copyright (c) 2026 The Vexo Calculator developers\n"
                   "MIT License\n";
      return 0;
    case RunMode::Settings: return RunSettingsCommand(options.subcommandArgs, std::cout, std::cerr);
    case RunMode::Skin: return RunSkinCommand(options.subcommandArgs, std::cout, std::cerr);
    case RunMode::Window:
    case RunMode::Keys:
    case RunMode::Script: return RunApplication(options, std::cout, std::cerr);
  }
  // Each case above returns, so this is reached only if mode holds a value that none of them
  // names; it gives the same status as a command-line error.
  return 2;
}
