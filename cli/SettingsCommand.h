// `vexocalc settings ...`: lists and changes the values of the settings key, which is
// how a user changes SkinFolder, FileType, AppPath and DefaultApp. args are the words
// after "settings"; `--registry FILE` among them names the store (else the default
// store). The command starts a headless device of its own, so the caller must not
// have started one. Returns the exit code: 0 on success (and for --help), 1 when the
// store refuses, 2 for a command line it does not understand.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/HelpTable.h"

int RunSettingsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The verbs with their arguments, as --help lists them.
std::vector<HelpEntry> SettingsCommandVerbs();
