// The off-screen pictures the face is composed from and into, and the press state
// that painting reads. They are defined with the other globals of the program.
#pragma once

#include <cstdint>

#include "engine/KeyCode.h"
#include "platform/Types.h"

// The normal face in the screen's own pixel format, so that the copy at every
// paint needs no conversion. Rebuilt by each skin load; all none at start.
struct FaceBackgroundHandles {
  HDC screenDc = nullptr;  // kept from GetDC until the next rebuild
  HDC memoryDc = nullptr;
  HBITMAP bitmap = nullptr;    // panel width × image height, selected in memoryDc
  HBITMAP previous = nullptr;  // what memoryDc held before, put back before deletion
};

// The screen-sized memory device context the face is composed in, made anew at
// each WM_SIZE by the main window.
struct BackBufferHandles {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HBITMAP displaced = nullptr;
};

extern FaceBackgroundHandles FaceBackground;
extern BackBufferHandles BackBuffer;
extern KeyCode PressedKey;     // the key held down, 0 for none
extern int32_t PressedInside;  // 1 while the stylus is still on it
extern HINSTANCE Instance;
