// Device input as the host hands it to the runtime. Screen coordinates are device
// pixels; stylus messages go to the capturing window, else to the window under the
// point, in its client coordinates. Characters and keys go to the foreground
// top-level window (or the open pop-up menu, which takes Escape).
#pragma once

#include "platform/Types.h"

void InputStylus(UINT message, int screenX, int screenY);  // WM_LBUTTONDOWN/MOUSEMOVE/UP
void InputChar(char16_t unit);                              // one WM_CHAR per code unit
void InputKeyDown(WORD virtualKey, bool control);           // WM_KEYDOWN (accelerators)
void InputClose();                                          // WM_CLOSE to the foreground window
