/*
 * Keeps one painter callback and, while it is set, runs it over an off-screen copy of the frame
 * and hands the result out as tightly packed 32-bit pixels.
 */
#include "platform/hosts/src/KeyOverlay.h"

#include <cstring>

#include "platform/DesktopOverlay.h"
#include "platform/drawing/src/GdiObjects.h"
#include "platform/Gdi.h"

namespace {

void (*overlayPainter)(HDC) = nullptr;

}  // namespace

void DeviceSetOverlayPainter(void (*painter)(HDC)) { overlayPainter = painter; }

bool HasKeyOverlay() { return overlayPainter != nullptr; }

bool KeyOverlayPainted(const ScreenPixels& frame, int width, int height, ScreenCopy* out) {
  if (!overlayPainter) return false;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = dc ? CreateCompatibleBitmap(dc, width, height) : nullptr;
  if (!bitmap) {
    if (dc) DeleteDC(dc);
    return false;
  }
  // The bitmap's stride is in bytes; divided by 4 it counts pixels.
  frame.Compose(RECT{0, 0, width, height}, reinterpret_cast<uint32_t*>(bitmap->bits),
                size_t(bitmap->stride) / 4);
  HBITMAP previous = SelectObject(dc, bitmap);
  overlayPainter(dc);
  // GDI does not delete a bitmap that is still selected, so the previous one goes back first.
  SelectObject(dc, previous);
  out->width = width;
  out->height = height;
  out->pixels.resize(size_t(width) * size_t(height));
  // Copied row by row, since a bitmap row may be longer than width * 4 bytes.
  for (int y = 0; y < height; ++y)
    std::memcpy(out->pixels.data() + size_t(y) * size_t(width),
                bitmap->bits + size_t(y) * size_t(bitmap->stride), size_t(width) * 4);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return true;
}
