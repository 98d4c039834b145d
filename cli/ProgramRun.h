// The program as the command line asks for it: the device the options describe,
// then the calculator in its window, or driven by --keys or --script.
#pragma once

#include <istream>
#include <ostream>

#include "cli/CommandLine.h"

// The calculator in its window; its few error lines go to stderr through stdio.
int RunWindowProgram(const Options& options);
// A run driven by --keys or --script (read from `in` when its path is "-"), printing
// what the keys or the script ask for on `out`.
int RunDrivenProgram(const Options& options, std::istream& in, std::ostream& out,
                     std::ostream& err);
