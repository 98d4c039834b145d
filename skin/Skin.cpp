#include "skin/Skin.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

#include "platform/Gdi.h"
#include "platform/Image.h"

int Skin::MatchKeyColor(int32_t x, int32_t y) const {
  const int32_t p = panelWidth;
  if (x < 0 || y < 0 || x >= p || y >= image.height || !image.pixels) return -1;
  const BYTE* pixel = image.pixels + int64_t(y) * image.stride + (int64_t(2) * p + x) * 3;
  return MatchColorEntry(pixel[2], pixel[1], pixel[0]);
}

KeyCode Skin::KeyAt(int32_t x, int32_t y) const {
  int i = MatchKeyColor(x, y);
  return i < 0 ? KeyCode(0) : KeyCode(ColorKeyTable[i].code);
}

void FindKeyRects(const SkinBitmap& image, int32_t panelWidth, RECT (&rects)[KeyCount]) {
  constexpr LONG none = std::numeric_limits<LONG>::max();
  for (RECT& r : rects) r = RECT{none, none, -1, -1};
  // The panel is clamped to what the picture holds: a caller may pass any width.
  const int32_t p = image.pixels ? std::clamp(panelWidth, 0, image.width / 3) : 0;
  const int32_t h = image.pixels ? image.height : 0;
  for (int32_t y = 0; y < h; ++y) {
    const BYTE* row = image.pixels + int64_t(y) * image.stride + int64_t(2) * p * 3;
    // Key maps are flat runs of one colour: each run is matched once and widens its
    // key's rectangle by its first and last pixel, which gives the same boxes as
    // visiting every pixel.
    int32_t x = 0;
    while (x < p) {
      const BYTE* first = row + int64_t(x) * 3;
      int32_t end = x + 1;
      while (end < p && row[end * 3] == first[0] && row[end * 3 + 1] == first[1] &&
             row[end * 3 + 2] == first[2])
        ++end;
      int i = MatchColorEntry(first[2], first[1], first[0]);
      if (i >= 0) {
        RECT& r = rects[i];
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, end - 1);
        r.bottom = std::max(r.bottom, y);
      }
      x = end;
    }
  }
  for (RECT& r : rects)
    if (r.left == none && r.top == none && r.right == -1 && r.bottom == -1) r = RECT{0, 0, 0, 0};
}

void Skin::BuildKeyRects() { FindKeyRects(image, panelWidth, keyRects); }

bool Skin::KeyRect(KeyCode code, RECT* rect) const {
  int i = ColorEntryOf(code);
  RECT found = i < 0 ? RECT{0, 0, 0, 0} : keyRects[i];
  if (rect) *rect = found;
  return i >= 0;
}

bool DecodeSkinFile(const Text& path, SkinBitmap& image, ImageFileStamp& stamp) {
  HBITMAP decoded = SHLoadImageFile(path.c_str(), &stamp);
  if (!decoded) return false;
  const bool copied = image.CopyFrom(decoded);
  DeleteObject(decoded);
  return copied;
}

bool Skin::LoadSkinImage(const Text& path) {
  ImageFileStamp stamp;
  if (!SHImageFileStamp(path.c_str(), &stamp)) return false;
  if (spareStamp.settled && spareStamp == stamp && spareImage.HasPixels()) {
    SwapWithSpare();
    // Of no use for the rotation back: that file's picture must be decoded again.
    if (!spareStamp.settled) spareImage.Release();
    return true;
  }

  // What was kept is of another file or of this one as it was, and goes before the
  // decoder needs memory.
  spareImage.Release();
  spareStamp = ImageFileStamp{};
  SkinBitmap fresh;
  if (!DecodeSkinFile(path, fresh, stamp)) return false;
  if (imageStamp.settled && imageStamp.hostPath != stamp.hostPath) SwapWithSpare();
  TakeImage(fresh, stamp);
  return true;
}

void Skin::TakeImage(SkinBitmap& decoded, const ImageFileStamp& stamp) {
  RECT found[KeyCount];
  FindKeyRects(decoded, decoded.width / 3, found);
  TakeImage(decoded, stamp, found);
}

void Skin::TakeImage(SkinBitmap& decoded, const ImageFileStamp& stamp,
                     const RECT (&found)[KeyCount]) {
  image.Swap(decoded);
  imageStamp = stamp;
  panelWidth = image.width / 3;
  std::copy(std::begin(found), std::end(found), std::begin(keyRects));
}

void Skin::ReleaseImage() {
  image.Release();
  spareImage.Release();
  imageStamp = spareStamp = ImageFileStamp{};
  panelWidth = 0;
}

void Skin::SwapWithSpare() {
  image.Swap(spareImage);
  std::swap(imageStamp, spareStamp);
  std::swap(keyRects, spareRects);
  panelWidth = image.width / 3;
}

void Skin::SetDisplayFont(const RECT& display) {
  displayFont.lfHeight = display.top - display.bottom;
  displayFont.lfEscapement = 0;
  displayFont.lfOrientation = 0;
  displayFont.lfWeight = FW_BOLD;
  lastFit = FittedText{};
}

void Skin::SetDisplayFontFromKeyMap() {
  RECT display{};
  KeyRect('e', &display);
  SetDisplayFont(display);
}
