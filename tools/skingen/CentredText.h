// Setting a legend on its key: the text is placed by its ink, not its line box, and
// kept inside the room it is given, so that every legend sits in the middle of its
// key whatever its glyphs.
#pragma once

#include "Canvas.h"
#include "Fonts.h"

// Draws the text centred on (cx, cy) by its ink, so that "−", "7" and "MC" all sit
// in the middle of their keys. With a vertical reference ("8"), the text keeps its
// place on the line that the reference's ink is centred on: a point or comma then
// sits on the baseline. The ink stays inside room, centred across it: ink taller than
// the room is set a size smaller until it fits, ink too wide is narrowed with its
// height kept (a large legend on a narrow key stays as tall as its neighbours), each
// pixel the average of the rendered pixels it covers, and ink below the room (a
// comma's tail) is lifted.
void DrawCentred(Canvas& c, Fonts& fonts, int size, const char* text, const Box& room, double cy,
                 Color color, const char* verticalReference = nullptr);
