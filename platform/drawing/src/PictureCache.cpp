#include "platform/drawing/src/PictureCache.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/core/src/UserFiles.h"
#include "platform/DeviceConfig.h"
#include "platform/drawing/src/CacheRecords.h"
#include "platform/drawing/src/GdiObjects.h"
#include "platform/UserFolders.h"

namespace {

// A run's word: its length, and whether one pixel stands for it all (else its
// pixels follow one by one). Runs end at the end of each row.
constexpr uint32_t RepeatedRun = 0x8000'0000;
constexpr uint32_t MostPathBytes = 4096;

// The largest file of a picture of flat colours: a quarter of its pixels' bytes, and
// the header and stamp.
size_t MostFileBytes(int64_t pixels) { return size_t(pixels) + MostPathBytes + 256; }

std::string Folder() {
  const std::string& cache = DeviceConfiguration().cacheFolder;
  return cache.empty() ? cache : cache + "/pictures";
}

// One file a picture, named after its path (FNV-1a); the path inside tells a picture
// from another of the same name.
std::string FileFor(const std::string& folder, const std::string& hostPath) {
  uint64_t hash = 0xcbf2'9ce4'8422'2325;
  for (unsigned char c : hostPath) hash = (hash ^ c) * 0x100'0000'01b3;
  char name[32];
  std::snprintf(name, sizeof name, "/%016llx", static_cast<unsigned long long>(hash));
  return folder + name;
}

// What begins the file of the picture of this stamp: the program's name (which keeps
// apart the caches of two programs sharing a folder), the format and the stamp. An
// entry whose beginning differs is of another file, or of this one as it was.
std::string Beginning(const ImageFileStamp& stamp) {
  CacheWriter w;
  const std::string header = DeviceConfiguration().names.program + " picture 1\n";
  w.Bytes(header.data(), header.size());
  w.U32(uint32_t(stamp.hostPath.size()));
  w.Bytes(stamp.hostPath.data(), stamp.hostPath.size());
  w.I64(int64_t(stamp.device));
  w.I64(int64_t(stamp.inode));
  w.I64(stamp.size);
  w.I64(stamp.modifiedNs);
  w.I64(stamp.changedNs);
  return w.out;
}

// Whether the pixel at x begins two or more alike.
bool RepeatAt(const uint32_t* row, int x, int width) {
  return x + 1 < width && row[x] == row[x + 1];
}

// A row as runs: a repeated run for two or more pixels alike, the others as literal
// runs.
void WriteRow(CacheWriter& w, const uint32_t* row, int width) {
  for (int x = 0; x < width;) {
    int count = 1;
    if (RepeatAt(row, x, width)) {
      while (x + count < width && row[x + count] == row[x]) ++count;
      w.U32(RepeatedRun | uint32_t(count));
      w.U32(row[x]);
    } else {
      while (x + count < width && !RepeatAt(row, x + count, width)) ++count;
      w.U32(uint32_t(count));
      for (int i = 0; i < count; ++i) w.U32(row[x + i]);
    }
    x += count;
  }
}

bool ReadRow(CacheReader& r, uint32_t* row, int width) {
  int x = 0;
  while (x < width) {
    uint32_t word = 0;
    if (!r.U32(&word)) return false;
    const uint32_t count = word & ~RepeatedRun;
    if (count == 0 || count > uint32_t(width - x)) return false;
    if (word & RepeatedRun) {
      uint32_t pixel = 0;
      if (!r.U32(&pixel)) return false;
      std::fill(row + x, row + x + count, pixel);
    } else {
      std::string_view pixels;
      if (!r.Bytes(size_t(count) * 4, &pixels)) return false;
      const auto* bytes = reinterpret_cast<const BYTE*>(pixels.data());
      for (uint32_t i = 0; i < count; ++i) row[x + i] = LittleEndianDword(bytes + 4 * i);
    }
    x += int(count);
  }
  return true;
}

uint32_t* RowOf(const BitmapObject& bitmap, int y) {
  return reinterpret_cast<uint32_t*>(bitmap.bits + ptrdiff_t(y) * bitmap.stride);
}

}  // namespace

HBITMAP RecallPicture(const ImageFileStamp& stamp) {
  const std::string folder = Folder();
  std::string text;
  if (folder.empty() ||
      !ReadTextFile(FileFor(folder, stamp.hostPath), &text, MostFileBytes(MaxImagePixels)))
    return nullptr;
  const std::string beginning = Beginning(stamp);
  if (text.compare(0, beginning.size(), beginning) != 0) return nullptr;
  CacheReader r(std::string_view(text).substr(beginning.size()));
  uint32_t width = 0, height = 0;
  if (!r.U32(&width) || !r.U32(&height) || width == 0 || height == 0 ||
      uint64_t(width) * height > uint64_t(MaxImagePixels))
    return nullptr;
  HBITMAP bitmap = CreateScreenBitmap(int(width), int(height));
  if (!bitmap) return nullptr;
  bool read = true;
  for (int y = 0; read && y < int(height); ++y) read = ReadRow(r, RowOf(*bitmap, y), int(width));
  if (read && r.Done()) return bitmap;
  DeleteObject(bitmap);
  return nullptr;
}

void RememberPicture(const ImageFileStamp& stamp, HBITMAP bitmap) {
  const std::string folder = Folder();
  if (folder.empty() || !bitmap || bitmap->bitsPerPixel != 32) return;
  CacheWriter w;
  w.out = Beginning(stamp);
  w.U32(uint32_t(bitmap->width));
  w.U32(uint32_t(bitmap->height));
  const size_t mostBytes = MostFileBytes(int64_t(bitmap->width) * bitmap->height);
  for (int y = 0; y < bitmap->height; ++y) {
    WriteRow(w, RowOf(*bitmap, y), bitmap->width);
    if (w.out.size() > mostBytes) return;  // not of flat colours
  }
  if (MakePrivateFolders(folder)) ReplaceTextFile(FileFor(folder, stamp.hostPath), w.out);
}
