// The skin image held as a 24-bit device-independent bitmap whose bytes the key map
// and the painting read directly: rows top first, three bytes per pixel (blue,
// green, red), each row padded to a multiple of four bytes. It owns its bitmap;
// decoding files is the shell's image loader's business, not this class's.
#pragma once

#include <cstdint>

#include "platform/Types.h"

class SkinBitmap {
 public:
  SkinBitmap() = default;
  SkinBitmap(const SkinBitmap&) = delete;
  SkinBitmap& operator=(const SkinBitmap&) = delete;
  virtual ~SkinBitmap();

  // A new, empty image of that size; the previous one is gone either way.
  bool Create(int32_t w, int32_t h);
  // The image becomes a 24-bit copy of the source bitmap's columns [x, x + w),
  // converted by the platform; false when they are not all in the source.
  bool CopyFrom(HBITMAP source, int32_t x, int32_t w);
  // Copies image pixels (source coordinates across all three panels) to the target;
  // 0 when nothing could be copied.
  BOOL BlitTo(HDC target, int xd, int yd, int xs, int ys, int w, int h) const;
  // Back to empty: no bitmap, no pixels, sizes 0.
  void Release();
  // Trades images with the other bitmap, so a new image replaces the old one whole.
  void Swap(SkinBitmap& other);

  bool HasPixels() const { return bitmap != nullptr && pixels != nullptr; }

  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  BYTE* pixels = nullptr;
  HBITMAP bitmap = nullptr;
};
