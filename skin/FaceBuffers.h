// The off-screen pictures the face is composed from and into, and what one paint
// shows. The shell owns all of them and hands them to the skin's painting.
#pragma once

#include <cstdint>

#include "engine/KeyCode.h"
#include "engine/Text.h"
#include "platform/Types.h"

// The normal face in the screen's own pixel format, so that the copy at every
// paint needs no conversion. Rebuilt by each skin load; all none at start.
struct FaceBackgroundHandles {
  HDC screenDc = nullptr;  // kept from GetDC until the next rebuild
  HDC memoryDc = nullptr;
  HBITMAP bitmap = nullptr;    // panel width × image height, selected in memoryDc
  HBITMAP previous = nullptr;  // what memoryDc held before, put back before deletion
};

// What the face shows at one paint, as the shell holds it.
struct FaceState {
  KeyCode pressedKey = 0;     // the key held down, 0 for none
  int32_t pressedInside = 0;  // 1 while the stylus is still on it
  Text text;                  // FaceDisplayText of the engine
  char16_t separator = 0;     // the decimal separator shown on the face
  int32_t memoryShown = 0;    // 1 while the memory holds a value
};
