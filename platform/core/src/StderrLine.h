// The runtime's own lines for the user on standard error, each begun with the name
// the program gave ("calc: the settings store ... cannot be used"), so that a user
// running several programs knows whose line it is.
#pragma once

#include <string>

// One line: "<program>: " and the text made from format (without the prefix when
// the program gave no name).
void SayOnStderr(const std::string& program, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
