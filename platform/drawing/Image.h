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
inline constexpr long MaxImagePixels = 16L * 1024 * 1024;  // 16 megapixels

inline bool ImageWithinLimits(int64_t width, int64_t height) {
  return width <= MaxImageSide && height <= MaxImageSide && width * height <= MaxImagePixels;
}

// Which version of a file on the host a picture was decoded from. A save changes the
// size or the modification and change times, a save by rename the inode, so equal
// stamps mean the same pixels, with one limit: two writes within one step of the file
// system's clock leave the times alike. settled says the modification time lay two
// seconds or more before the stat, beyond the steps of every common file system, so
// that a later write shows in the stamp; only a settled stamp vouches for a picture
// kept instead of decoding the file again.
struct ImageFileStamp {
  std::string hostPath;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  bool settled = false;
  bool operator==(const ImageFileStamp&) const = default;
};

// When a bitmap comes back and stamp is given, *stamp is that of the very file decoded,
// taken from the open file before decoding.
HBITMAP SHLoadImageFile(LPCWSTR devicePath, ImageFileStamp* stamp = nullptr);
// The width and height a picture's header gives, nothing decoded, so that a refusal
// can say why; false for a file SHLoadImageFile would not open or that tells no size.
bool SHImageFileSize(LPCWSTR devicePath, int64_t* width, int64_t* height);
// The stamp of the file at a device path, looked up now; false (and an empty stamp)
// for a missing file or anything SHLoadImageFile would not open.
bool SHImageFileStamp(LPCWSTR devicePath, ImageFileStamp* stamp);

// Writes pixels (0x00RRGGBB, rows top first) as a PNG file; false when it cannot.
bool SavePngFile(const std::string& path, const uint32_t* pixels, int width, int height);
