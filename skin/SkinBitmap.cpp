/*
 * Creates, fills, draws and frees one 24-bit bitmap whose handle, pixel pointer and sizes change
 * together. CopyFrom sizes it through Create and then blits into it, so a failure from that point
 * on ends with the object empty. Drawing goes through a temporary memory DC made for that one
 * call.
 */
#include "skin/SkinBitmap.h"

#include <cstdlib>
#include <limits>
#include <utility>

#include "platform/Gdi.h"

SkinBitmap::~SkinBitmap() { Release(); }

void SkinBitmap::Release() {
  // Deleting a DIB section frees its pixel memory too, so the pointer has to be cleared with the
  // handle.
  if (bitmap) DeleteObject(bitmap);
  bitmap = nullptr;
  pixels = nullptr;
  width = height = stride = 0;
}

bool SkinBitmap::Create(int32_t w, int32_t h) {
  Release();
  if (w <= 0 || h <= 0) return false;
  // The byte count must fit the header's 32-bit size and the signed offsets the key
  // map computes (y × stride + x × 3).
  int64_t rowBytes = ((int64_t(w) * 3 + 3) / 4) * 4;
  // Rows are padded: 5 pixels take 15 bytes and get a stride of 16.
  if (rowBytes * h > std::numeric_limits<int32_t>::max()) return false;

  BITMAPINFO info{};
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = w;
  // A negative height stores the top row first, so row y starts at y × stride.
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = DWORD(rowBytes * h);
  info.bmiHeader.biXPelsPerMeter = 3780;
  info.bmiHeader.biYPelsPerMeter = 3780;

  HDC screen = GetDC(nullptr);
  void* bits = nullptr;
  HBITMAP made = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (screen) ReleaseDC(nullptr, screen);
  if (!made || !bits) {
    if (made) DeleteObject(made);
    return false;
  }
  bitmap = made;
  pixels = static_cast<BYTE*>(bits);
  width = w;
  height = h;
  stride = int32_t(rowBytes);
  return true;
}

bool SkinBitmap::CopyFrom(HBITMAP source, int32_t x, int32_t w) {
  BITMAP record{};
  if (!source || GetObjectW(source, sizeof record, &record) == 0) return false;
  // A refusal up to here leaves the current image untouched. Subtracting w avoids overflow in x +
  // w: of 720 columns, x = 480 with w = 240 just passes.
  if (x < 0 || w <= 0 || x > record.bmWidth - w) return false;
  int32_t h = std::abs(record.bmHeight);
  if (!Create(w, h)) return false;

  HDC from = CreateCompatibleDC(nullptr);
  HDC to = CreateCompatibleDC(nullptr);
  bool ok = from && to;
  if (ok) {
    HBITMAP fromPrevious = SelectObject(from, source);
    HBITMAP toPrevious = SelectObject(to, bitmap);
    ok = BitBlt(to, 0, 0, w, h, from, x, 0, SRCCOPY) != 0;
    // A bitmap can be selected into only one DC at a time, so both are taken out before the DCs
    // go.
    SelectObject(from, fromPrevious);
    SelectObject(to, toPrevious);
  }
  if (from) DeleteDC(from);
  if (to) DeleteDC(to);
  if (!ok) Release();
  return ok;
}

BOOL SkinBitmap::BlitTo(HDC target, int xd, int yd, int xs, int ys, int w, int h) const {
  if (!bitmap) return 0;
  HDC dc = CreateCompatibleDC(target);
  if (!dc) return 0;
  HBITMAP previous = SelectObject(dc, bitmap);
  BOOL result = BitBlt(target, xd, yd, w, h, dc, xs, ys, SRCCOPY);
  SelectObject(dc, previous);
  DeleteDC(dc);
  return result;
}

void SkinBitmap::Swap(SkinBitmap& other) {
  std::swap(width, other.width);
  std::swap(height, other.height);
  std::swap(stride, other.stride);
  std::swap(pixels, other.pixels);
  std::swap(bitmap, other.bitmap);
}
