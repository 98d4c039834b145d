// Draws one skin: the display, the keypad and the strip of extra keys below the
// visible face, each key on the normal and the pressed face and as its flat colour
// in the key map, the three panels of one GIF.
#pragma once

#include "Canvas.h"
#include "Fonts.h"
#include "SkinLayouts.h"

struct Skin {
  int panelWidth = 0, height = 0;
  Canvas normal, pressed, keyMap;
  int displayTextSize = 0;
  Skin(int w, int h, Color body)
      : panelWidth(w), height(h), normal(w, h, body), pressed(w, h, body), keyMap(w, h, Black) {}
};

// The layout in the look, at `scale` times the size of a 96 DPI screen.
Skin Render(const Layout& layout, const Look& look, int scale, Fonts& fonts);
