// How one key looks on a face in either look: raised keys that sink when pressed,
// outlined keys that turn when pressed, and the MS key with its light on, which the
// calculator shows while the memory holds a value.
#pragma once

#include "Canvas.h"
#include "Fonts.h"
#include "SkinLayouts.h"

// The pressed look of a raised key sinks it: no shadow, a body two pixels lower, a
// lit fill and the legend moved down with it.
void DrawKey(Canvas& c, const Box& cell, double scale, const Look& look, const KeyLook& key,
             bool pressed, Fonts& fonts, int legendSize, const char* legend, Color legendColor);

// The MS key with its light on: a lit legend over a lit strip; an outlined key is
// shown turned, as pressed, with a frame of the fill's colour inside its edge, so
// that the lit key is seen among the others at a glance and still differs from a
// plain press.
void DrawLitMemoryKey(Canvas& c, const Box& box, double s, const Look& look, Fonts& fonts,
                      int size);
