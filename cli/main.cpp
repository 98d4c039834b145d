// vexocalc: the calculator in a window, driven from the command line, or one of
// its subcommands.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/ProgramRun.h"
#include "cli/SettingsCommand.h"
#include "cli/SkinCommand.h"
#include "cli/StandardStreams.h"
#include "shell/Application.h"
#include "shell/Language.h"

#ifndef VEXOCALC_VERSION
// Fallback for a build that defines no version. The value must be a string literal, because the
// version text joins it to its neighbours by literal concatenation.
#define VEXOCALC_VERSION "unknown"
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Options options;
  std::string error;
  if (!ParseCommandLine(args, &options, &error)) {
    std::fprintf(stderr, "vexocalc: %s\n", error.c_str());
    return 2;
  }
  // Runs after parsing, so a language from the environment replaces whatever dictionary the
  // options held; an empty one leaves them alone.
  if (std::string language = SampleLanguageFromEnvironment(); !language.empty())
    options.sampleDictionary = SampleDictionaryFile(BundledDeviceRoot(), language);
  // Window mode leaves before StandardStreams is constructed, so only the other modes set up
  // console streams.
  if (options.mode == RunMode::Window) return RunWindowProgram(options);
  StandardStreams io;
  switch (options.mode) {
    case RunMode::Help: PrintUsage(io.out); return 0;
    case RunMode::Version:
      io.out << "vexocalc " VEXOCALC_VERSION
                "\n"
                "Copyright (c) 2026 The Vexo Calculator developers\n"
                "MIT License\n";
      return 0;
    case RunMode::Settings: return RunSettingsCommand(options.subcommandArgs, io.out, io.err);
    case RunMode::Skin: return RunSkinCommand(options.subcommandArgs, io.out, io.err);
    case RunMode::Window: return RunWindowProgram(options);
    case RunMode::Keys:
    case RunMode::Script: return RunDrivenProgram(options, io.in, io.out, io.err);
  }
  // Reached only when mode matches no case; the status equals that of a refused command line.
  return 2;
}
