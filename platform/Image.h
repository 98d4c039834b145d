// The shell's image loader. A regular file only; the format is told by its first
// bytes (GIF, PNG, JPEG, BMP), the width and height are checked against
// MaxImageSide and MaxImagePixels from the header before anything is decoded, and
// only the first frame of a GIF is decoded. Anything refused or undecodable gives
// none, like a missing file. The result is a screen-format bitmap.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Types.h"

inline constexpr int MaxImageSide = 16384;
inline constexpr long MaxImagePixels = 16L * 1024 * 1024;

HBITMAP SHLoadImageFile(LPCWSTR devicePath);

// Writes pixels (0x00RRGGBB, rows top first) as a PNG file; false when it cannot.
bool SavePngFile(const std::string& path, const uint32_t* pixels, int width, int height);
