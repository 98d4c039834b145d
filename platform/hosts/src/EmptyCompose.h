// A compose table with no sequences, for the input methods SDL starts: the
// calculator needs none of the locale's (500 kB of text under a UTF-8 locale). An
// empty file is not one: xkbcommon, which SDL's Wayland driver uses, says on stderr
// that it cannot read it (so /dev/null will not do either).
#pragma once

#include <string>

// The table's path for XCOMPOSEFILE, kept for the life of the process; "" when none
// can be made (the locale's table is read then).
std::string EmptyComposeFile();
