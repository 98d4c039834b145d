// What one paint of the face shows, as the shell holds it and hands it to the
// skin's painting.
#pragma once

#include <cstdint>

#include "engine/KeyCode.h"
#include "engine/Text.h"

struct FaceState {
  KeyCode pressedKey = 0;     // the key held down, 0 for none
  int32_t pressedInside = 0;  // 1 while the stylus is still on it
  Text text;                  // FaceDisplayText of the engine
  char16_t separator = 0;     // the decimal separator shown on the face
  int32_t memoryShown = 0;    // 1 while the memory holds a value
};
