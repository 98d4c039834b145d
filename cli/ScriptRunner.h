// Drives a running calculator from a script, one command per line, as a user would:
// typed keys, stylus taps and holds, the Edit menu, rotation, the locale. Commands
// that report print exactly one line (menu: one per item). A bad line stops the
// script: exit status 2 and a message naming the line.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "cli/HelpTable.h"
#include "shell/CalculatorSession.h"

// Runs the script against the calculator's main window made by InitInstance.
// Returns the exit status: 0 at the end of the script or the program's own code
// once it quit.
int RunScript(const CalculatorSession& calculator, std::istream& script, std::ostream& out,
              std::ostream& err);
// Types the text key by key and prints the display text as Copy gives it.
int RunKeys(const CalculatorSession& calculator, const std::string& keys, std::ostream& out,
            std::ostream& err);
// The commands with their arguments, as --help lists them.
std::vector<HelpEntry> ScriptCommandHelp();
