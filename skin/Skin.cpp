#include "skin/Skin.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

#include "platform/Gdi.h"
#include "platform/Image.h"

uint8_t KeyCodeMap::At(int32_t x, int32_t y) const {
  const auto first = runs.begin() + rowStart[size_t(y)];
  const auto last = runs.begin() + rowStart[size_t(y) + 1];
  return std::upper_bound(first, last, x,
                          [](int32_t column, const Run& run) { return column < run.end; })
      ->code;
}

int Skin::MatchKeyColor(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= keys.width || y >= keys.height) return -1;
  const uint8_t code = keys.At(x, y);
  return code == KeyCodeMap::NoKeyColor ? -1 : code;
}

KeyCode Skin::KeyAt(int32_t x, int32_t y) const {
  int i = MatchKeyColor(x, y);
  return i < 0 ? KeyCode(0) : KeyCode(ColorKeyTable[i].code);
}

KeyCodeMap ReadKeyMap(const SkinBitmap& keyMap) {
  KeyCodeMap map;
  // A run's end is 16 bits: a wider panel than that has no key map (the bitmaps
  // themselves stop at 32,768 columns, three panels).
  const int32_t p = keyMap.pixels ? keyMap.width : 0;
  if (p <= 0 || p > std::numeric_limits<uint16_t>::max() || keyMap.height <= 0) return map;
  map.width = p;
  map.height = keyMap.height;
  map.rowStart.reserve(size_t(keyMap.height) + 1);
  for (int32_t y = 0; y < keyMap.height; ++y) {
    map.rowStart.push_back(uint32_t(map.runs.size()));
    const BYTE* row = keyMap.pixels + int64_t(y) * keyMap.stride;
    // Each run of one colour is matched once; neighbouring runs of one key, such as
    // colours within its tolerance, become one.
    int32_t x = 0;
    while (x < p) {
      const BYTE* first = row + int64_t(x) * 3;
      int32_t end = x + 1;
      while (end < p && row[end * 3] == first[0] && row[end * 3 + 1] == first[1] &&
             row[end * 3 + 2] == first[2])
        ++end;
      const int i = MatchColorEntry(first[2], first[1], first[0]);
      const uint8_t code = i < 0 ? KeyCodeMap::NoKeyColor : uint8_t(i);
      if (x > 0 && map.runs.back().code == code)
        map.runs.back().end = uint16_t(end);
      else
        map.runs.push_back({uint16_t(end), code});
      x = end;
    }
  }
  map.rowStart.push_back(uint32_t(map.runs.size()));
  map.runs.shrink_to_fit();
  return map;
}

void FindKeyRects(const KeyCodeMap& keys, RECT (&rects)[KeyCount]) {
  constexpr LONG none = std::numeric_limits<LONG>::max();
  for (RECT& r : rects) r = RECT{none, none, -1, -1};
  for (int32_t y = 0; y < keys.height; ++y) {
    // Each run widens its key's rectangle by its first and last pixel, which gives
    // the same boxes as visiting every pixel.
    int32_t x = 0;
    for (uint32_t i = keys.rowStart[size_t(y)]; i < keys.rowStart[size_t(y) + 1]; ++i) {
      const KeyCodeMap::Run& run = keys.runs[i];
      if (run.code != KeyCodeMap::NoKeyColor) {
        RECT& r = rects[run.code];
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, LONG(run.end) - 1);
        r.bottom = std::max(r.bottom, y);
      }
      x = run.end;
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
