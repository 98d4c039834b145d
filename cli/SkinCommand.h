// `vexocalc skin`: tools for skin authors, run on a headless device of their own.
//   skin check FILE...         what the key map holds, and whether the skin is usable
//   skin overlay FILE OUT.png  the normal face with every key rectangle outlined
// Exit status 0 when every file passed (and for --help), 1 when one did not, 2 for a
// usage error.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cli/HelpTable.h"

int RunSkinCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
void PrintSkinUsage(std::ostream& out);
// The verbs, as --help lists them.
std::span<const HelpEntry> SkinCommandVerbs();
