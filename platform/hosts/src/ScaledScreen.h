// The device screen into a window's picture, each screen pixel a scale x scale block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/src/Host.h"

// Writes the screen's pixels inside area (screen pixels, within the screen) into a
// 32-bit picture: base is the picture's top left pixel and pitch its row length in
// bytes; opaque is or-ed into every pixel (the alpha of a format that has one).
void DrawScaled(const ScreenPixels& screen, const RECT& area, int scale, uint8_t* base,
                size_t pitch, uint32_t opaque);

// A screen held in an array of its own, rows top first: the frame with the key
// outlines drawn over it.
class ScreenCopy final : public ScreenPixels {
 public:
  std::vector<uint32_t> pixels;
  void Compose(const RECT& area, uint32_t* out, size_t stride) const override;
};
