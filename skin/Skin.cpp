#include "skin/Skin.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

#include "platform/Gdi.h"
#include "platform/Image.h"

int Skin::MatchKeyColor(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= keys.width || y >= keys.height) return -1;
  const uint8_t code = keys.codes[size_t(y) * size_t(keys.width) + size_t(x)];
  return code == KeyCodeMap::NoKeyColor ? -1 : code;
}

KeyCode Skin::KeyAt(int32_t x, int32_t y) const {
  int i = MatchKeyColor(x, y);
  return i < 0 ? KeyCode(0) : KeyCode(ColorKeyTable[i].code);
}

KeyCodeMap ReadKeyMap(const SkinBitmap& keyMap) {
  KeyCodeMap map;
  const int32_t p = keyMap.pixels ? keyMap.width : 0;
  if (p <= 0 || keyMap.height <= 0) return map;
  map.codes.resize(size_t(p) * size_t(keyMap.height));
  map.width = p;
  map.height = keyMap.height;
  for (int32_t y = 0; y < keyMap.height; ++y) {
    const BYTE* row = keyMap.pixels + int64_t(y) * keyMap.stride;
    uint8_t* out = map.codes.data() + size_t(y) * size_t(p);
    // Key maps are flat runs of one colour: each run is matched once.
    int32_t x = 0;
    while (x < p) {
      const BYTE* first = row + int64_t(x) * 3;
      int32_t end = x + 1;
      while (end < p && row[end * 3] == first[0] && row[end * 3 + 1] == first[1] &&
             row[end * 3 + 2] == first[2])
        ++end;
      const int i = MatchColorEntry(first[2], first[1], first[0]);
      std::fill(out + x, out + end, i < 0 ? KeyCodeMap::NoKeyColor : uint8_t(i));
      x = end;
    }
  }
  return map;
}

void FindKeyRects(const KeyCodeMap& keys, RECT (&rects)[KeyCount]) {
  constexpr LONG none = std::numeric_limits<LONG>::max();
  for (RECT& r : rects) r = RECT{none, none, -1, -1};
  for (int32_t y = 0; y < keys.height; ++y) {
    const uint8_t* row = keys.codes.data() + size_t(y) * size_t(keys.width);
    // Each run of one key widens its rectangle by its first and last pixel, which
    // gives the same boxes as visiting every pixel.
    int32_t x = 0;
    while (x < keys.width) {
      int32_t end = x + 1;
      while (end < keys.width && row[end] == row[x]) ++end;
      if (row[x] != KeyCodeMap::NoKeyColor) {
        RECT& r = rects[row[x]];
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

void Skin::BuildKeyRects() { FindKeyRects(keys, keyRects); }

bool Skin::KeyRect(KeyCode code, RECT* rect) const {
  int i = ColorEntryOf(code);
  RECT found = i < 0 ? RECT{0, 0, 0, 0} : keyRects[i];
  if (rect) *rect = found;
  return i >= 0;
}

bool DecodeSkinFile(const Text& path, DecodedSkin& picture, ImageFileStamp& stamp) {
  HBITMAP decoded = SHLoadImageFile(path.c_str(), &stamp);
  if (!decoded) return false;
  BITMAP record{};
  const bool described = GetObjectW(decoded, sizeof record, &record) != 0;
  const int32_t p = record.bmWidth / 3;
  // The key map panel is taken apart, as the skin keeps it as key codes alone. A
  // picture too narrow for three panels decodes to none (panel width 0).
  const bool copied = described && (p == 0 || (picture.faces.CopyFrom(decoded, 0, 2 * p) &&
                                               picture.keyMap.CopyFrom(decoded, 2 * p, p)));
  DeleteObject(decoded);
  return copied;
}

bool Skin::LoadSkinImage(const Text& path) {
  ImageFileStamp stamp;
  if (!SHImageFileStamp(path.c_str(), &stamp)) return false;
  if (spareStamp.settled && spareStamp == stamp && spareImage.HasPixels()) {
    SwapWithSpare();
    // Of no use for the rotation back: that file's picture must be decoded again.
    if (!spareStamp.settled) {
      spareImage.Release();
      spareKeys = KeyCodeMap{};
    }
    return true;
  }

  // What was kept is of another file or of this one as it was, and goes before the
  // decoder needs memory.
  ReleaseSpare();
  DecodedSkin fresh;
  if (!DecodeSkinFile(path, fresh, stamp)) return false;
  if (imageStamp.settled && imageStamp.hostPath != stamp.hostPath) SwapWithSpare();
  TakeImage(fresh, stamp);
  return true;
}

void Skin::TakeImage(DecodedSkin& decoded, const ImageFileStamp& stamp) {
  KeyCodeMap read = ReadKeyMap(decoded.keyMap);
  decoded.keyMap.Release();  // of no more use once read
  RECT found[KeyCount];
  FindKeyRects(read, found);
  TakeImage(decoded.faces, read, stamp, found);
}

void Skin::TakeImage(SkinBitmap& faces, KeyCodeMap& read, const ImageFileStamp& stamp,
                     const RECT (&found)[KeyCount]) {
  image.Swap(faces);
  std::swap(keys, read);
  imageStamp = stamp;
  panelWidth = keys.width;
  std::copy(std::begin(found), std::end(found), std::begin(keyRects));
}

void Skin::ReleaseImage() {
  image.Release();
  keys = KeyCodeMap{};
  imageStamp = ImageFileStamp{};
  ReleaseSpare();
  panelWidth = 0;
}

void Skin::ReleaseSpare() {
  spareImage.Release();
  spareKeys = KeyCodeMap{};
  spareStamp = ImageFileStamp{};
}

void Skin::SwapWithSpare() {
  image.Swap(spareImage);
  std::swap(keys, spareKeys);
  std::swap(imageStamp, spareStamp);
  std::swap(keyRects, spareRects);
  panelWidth = keys.width;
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
