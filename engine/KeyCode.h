// A KeyCode names one key of the face by an 8-bit character: '7' is the seven,
// 'q' the square root, 'e' the display area. The engine, the key map and the
// input code all speak in these codes.
#pragma once

using KeyCode = char;
