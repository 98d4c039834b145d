// What the faces drew, remembered between runs: each face's metrics, the glyph
// indexes of the characters asked of it and its rendered glyphs, kept in a file of
// the device's cache folder beside the font-file cache. A start that draws only what
// the last run drew reads no face file and loads no FreeType. An entry holds while
// its face file keeps its size, time and inode; anything else in the file, or a file
// that is not the user's own, is passed over as if absent.
#pragma once

#include <vector>

struct Face;

// Fills the face (its file and size set) from the cache; false when the cache has
// nothing valid for it.
bool RecallGlyphs(Face& face);
// Writes the faces (with what the cache held of faces not open in this run) as the
// new cache; a failure to write is silent (it is a cache).
void RememberGlyphs(const std::vector<const Face*>& faces);
// Forgets what was read, so the next recall reads the file again.
void ForgetRememberedGlyphs();
