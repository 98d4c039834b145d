// The device's current shape, as the runtime's own parts read it: the screen size in
// its current orientation, the pixels per inch, the top bar and menu bar height, and
// the configuration the device was started with.
#pragma once

#include "platform/Device.h"

struct ScreenShape {
  int width;
  int height;
  int dpi;
};

ScreenShape CurrentScreen();
