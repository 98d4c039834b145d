/*
 * Turns a rendered skin into a single 256-colour GIF. PaletteOf collects the colours from the key
 * table and the two faces, IndexesOf rewrites each pixel of all three pictures as an entry number,
 * and WriteGif hands both to giflib under a temporary name. The palette has to be complete before
 * the pixels are looked up, and IndexesOf still changes its index: a colour that got no entry is
 * recorded there under its nearest one.
 */
#include "GifWriter.h"

#include <gif_lib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "skin/ColorKeyTable.h"

namespace {

// Entries 0..28 are the key colours, 29 the key map's black, 30 the display text
// colour; the faces get the rest, most frequent colours first, and any colour
// beyond that takes its nearest entry (only faint edge shades ever do).
struct GifPalette {
  std::vector<Color> colors;
  std::map<uint32_t, int> index;  // a packed colour's entry
};

GifPalette PaletteOf(const Skin& skin) {
  GifPalette palette;
  auto add = [&palette](Color c) {
    palette.index[Pack(c)] = int(palette.colors.size());
    palette.colors.push_back(c);
  };
  for (const ColorKeyEntry& e : ColorKeyTable) add({e.red, e.green, e.blue});
  add(Black);
  // The display text colour is a single pixel: it must keep its exact value.
  const Color text = skin.pressed.At(skin.panelWidth - 1, skin.height - 1);
  if (!palette.index.count(Pack(text))) add(text);

  std::map<uint32_t, long> counts;
  for (const Canvas* face : {&skin.normal, &skin.pressed})
    for (const Color& c : face->pixels)
      if (!palette.index.count(Pack(c))) ++counts[Pack(c)];
  std::vector<std::pair<long, uint32_t>> byCount;
  // The count is negated so that an ascending sort puts the most frequent colour first: 500 and 20
  // pixels become -500 and -20. Equal counts fall back on the packed colour, which keeps the order
  // the same from run to run.
  for (auto [color, n] : counts) byCount.push_back({-n, color});
  std::sort(byCount.begin(), byCount.end());
  for (auto [n, color] : byCount) {
    if (palette.colors.size() == 256) break;
    add({uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color)});
  }
  return palette;
}

// The three pictures side by side, each pixel as its palette entry.
std::vector<uint8_t> IndexesOf(const Skin& skin, GifPalette& palette) {
  const int p = skin.panelWidth, h = skin.height, w = 3 * p;
  std::vector<uint8_t> indexes(size_t(w) * h);
  int approximated = 0;
  auto lookup = [&](Color c, bool keyMap) -> uint8_t {
    auto it = palette.index.find(Pack(c));
    if (it != palette.index.end()) return uint8_t(it->second);
    ++approximated;
    int best = 0;
    long bestDistance = -1;
    const std::vector<Color>& colors = palette.colors;
    // A face shade without an entry may not borrow a key colour or the key map's black, so its
    // search starts past them; an exact match above can still return one.
    for (size_t i = keyMap ? 0 : KeyCount + 1; i < colors.size(); ++i) {
      long dr = c.r - colors[i].r, dg = c.g - colors[i].g, db = c.b - colors[i].b;
      long d = dr * dr + dg * dg + db * db;
      if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = int(i);
    }
    // From here on the colour is found directly, so the printed total counts distinct colours, not
    // pixels.
    palette.index[Pack(c)] = best;
    return uint8_t(best);
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < p; ++x) {
      size_t row = size_t(y) * w;
      indexes[row + x] = lookup(skin.normal.At(x, y), false);
      indexes[row + p + x] = lookup(skin.pressed.At(x, y), false);
      indexes[row + 2 * p + x] = lookup(skin.keyMap.At(x, y), true);
    }
  if (approximated) std::printf("  %d face shades share their nearest colour\n", approximated);
  return indexes;
}

}  // namespace

bool WriteGif(const std::string& path, const Skin& skin) {
  const int h = skin.height, w = 3 * skin.panelWidth;
  GifPalette palette = PaletteOf(skin);
  std::vector<uint8_t> indexes = IndexesOf(skin, palette);

  // GifMakeMapObject accepts only a power of two as its count, so the entries left over are padded
  // with black.
  std::vector<GifColorType> colors(256, GifColorType{0, 0, 0});
  for (size_t i = 0; i < palette.colors.size(); ++i)
    colors[i] = {palette.colors[i].r, palette.colors[i].g, palette.colors[i].b};
  ColorMapObject* map = GifMakeMapObject(256, colors.data());
  int error = 0;
  std::string temporary = path + ".tmp";
  GifFileType* gif = EGifOpenFileName(temporary.c_str(), false, &error);
  bool ok = gif && map;
  ok = ok && EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK;
  ok = ok && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < h; ++y)
    ok = EGifPutLine(gif, indexes.data() + size_t(y) * w, w) == GIF_OK;
  // Closed even after a failed write, and before the rename: closing can itself fail, and then the
  // temporary must not replace the old file.
  if (gif && EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  GifFreeMapObject(map);
  if (ok) chmod(temporary.c_str(), 0644);
  if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "skingen: cannot write %s (%s)\n", path.c_str(), GifErrorString(error));
    return false;
  }
  return true;
}
