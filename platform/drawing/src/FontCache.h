// The faces behind the fonts of the drawing code. A face file found through
// fontconfig is opened once per (file, size) and kept open for the whole run, so
// that creating, using and deleting a font per call costs microseconds; the device
// closes them all when it stops.
#pragma once

// Closes every cached face and releases the font libraries; fonts that are still
// alive open their faces again at their next use.
void FontCacheClear();
// Writes what the faces learnt in this run to the glyph cache, so that the next start
// draws them without FreeType; the device calls it when it stops.
void RememberFontGlyphs();
