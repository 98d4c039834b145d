// Writes a skin as the calculator reads it: one GIF of the three panels side by
// side, with one palette whose first entries are the exact key colours. The file is
// written beside its place and moved there whole, so a failed run leaves the old one.
#pragma once

#include <string>

#include "SkinRender.h"

// False, with the reason on stderr, when the file could not be written.
bool WriteGif(const std::string& path, const Skin& skin);
