// The shell's image loader. The file is opened once (non-blocking, so a FIFO cannot
// stall it) and must be a regular file; its first bytes name the format, the
// picture's size is read from its header and checked against the bounds, and only
// then is one decoder run: giflib for GIF (the first image only, placed on the
// logical screen), SDL_image's own PNG and JPEG loaders and SDL's BMP reader. The
// parts of a picture that are transparent or not covered come out black; partly
// transparent pixels are blended onto black. A picture decoded in an earlier run is
// read back from the picture cache instead (PictureCache.h) while its file is unchanged.
#include <fcntl.h>
#include <gif_lib.h>
#include <SDL.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/src/OwnFiles.h"
#include "platform/drawing/src/GdiObjects.h"
#include "platform/drawing/src/ImageCodecs.h"
#include "platform/drawing/src/PictureCache.h"
#include "platform/File.h"
#include "platform/Gdi.h"
#include "platform/Image.h"
#include "platform/LittleEndian.h"

namespace {

enum class ImageFormat { Unknown, Gif, Png, Jpeg, Bmp };

bool ReadAt(int fd, int64_t offset, void* buffer, size_t size) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(fd, bytes + done, size - done, off_t(offset + int64_t(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t LittleEndian16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

bool WithinBounds(int64_t width, int64_t height) {
  return width > 0 && height > 0 && ImageWithinLimits(width, height);
}

ImageFormat Sniff(int fd) {
  uint8_t magic[8] = {};
  if (!ReadAt(fd, 0, magic, 3)) return ImageFormat::Unknown;
  if (std::memcmp(magic, "GIF", 3) == 0) return ImageFormat::Gif;
  if (magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) return ImageFormat::Jpeg;
  if (magic[0] == 'B' && magic[1] == 'M') return ImageFormat::Bmp;
  static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (ReadAt(fd, 0, magic, 8) && std::memcmp(magic, png, 8) == 0) return ImageFormat::Png;
  return ImageFormat::Unknown;
}

// ---- Sizes from the headers ----

// SDL_image's PNG reader ignores short reads: past the end of the file libpng sees
// the previous chunk's bytes again and can loop for ever (a cHRM chunk claiming 63008
// bytes in a 356-byte file does). So every chunk must lie wholly inside the file, up
// to an IEND, before libpng is let near it.
bool PngSize(int fd, int64_t fileSize, int64_t* width, int64_t* height) {
  constexpr int MaxChunks = 1 << 16;
  uint8_t header[24];
  if (!ReadAt(fd, 0, header, sizeof header) || std::memcmp(header + 12, "IHDR", 4) != 0)
    return false;
  *width = BigEndian32(header + 16);
  *height = BigEndian32(header + 20);
  int64_t offset = 8;
  for (int chunk = 0; chunk < MaxChunks; ++chunk) {
    uint8_t head[8];
    if (!ReadAt(fd, offset, head, sizeof head)) return false;
    int64_t end = offset + 12 + int64_t(BigEndian32(head));
    if (end > fileSize) return false;
    if (std::memcmp(head + 4, "IEND", 4) == 0) return true;
    offset = end;
  }
  return false;
}

bool BmpSize(int fd, int64_t* width, int64_t* height) {
  uint8_t header[26];
  if (!ReadAt(fd, 0, header, sizeof header)) return false;
  uint32_t infoSize = LittleEndianDword(header + 14);
  if (infoSize == 12) {
    *width = LittleEndian16(header + 18);
    *height = LittleEndian16(header + 20);
    return true;
  }
  if (infoSize < 16) return false;
  *width = int32_t(LittleEndianDword(header + 18));
  int64_t h = int32_t(LittleEndianDword(header + 22));
  *height = h < 0 ? -h : h;  // negative: rows stored top first
  return true;
}

// Walks the JPEG markers up to the first frame header.
bool JpegSize(int fd, int64_t* width, int64_t* height) {
  constexpr int MaxSegments = 4096;
  int64_t offset = 2;
  for (int segment = 0; segment < MaxSegments; ++segment) {
    uint8_t marker[2];
    if (!ReadAt(fd, offset, marker, 2) || marker[0] != 0xFF) return false;
    if (marker[1] == 0xFF) {  // fill byte
      offset += 1;
      continue;
    }
    offset += 2;
    uint8_t m = marker[1];
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;  // no length
    if (m == 0xD9 || m == 0xDA) return false;             // image data before any frame
    uint8_t length[2];
    if (!ReadAt(fd, offset, length, 2)) return false;
    int segmentLength = (length[0] << 8) | length[1];
    if (segmentLength < 2) return false;
    bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (frame) {
      uint8_t sof[5];
      if (segmentLength < 7 || !ReadAt(fd, offset + 2, sof, sizeof sof)) return false;
      *height = (sof[1] << 8) | sof[2];
      *width = (sof[3] << 8) | sof[4];
      return true;
    }
    offset += segmentLength;
  }
  return false;
}

// ---- Results ----

// A screen-format copy of an SDL surface; partly transparent pixels blended onto black.
HBITMAP FromSurface(SDL_Surface* surface) {
  if (!surface) return nullptr;
  HBITMAP bitmap = nullptr;
  if (WithinBounds(surface->w, surface->h)) {
    if (SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0)) {
      bitmap = CreateScreenBitmap(argb->w, argb->h);
      if (bitmap) {
        for (int y = 0; y < argb->h; ++y) {
          const auto* src = reinterpret_cast<const uint32_t*>(
              static_cast<const uint8_t*>(argb->pixels) + ptrdiff_t(y) * argb->pitch);
          auto* dst = reinterpret_cast<uint32_t*>(bitmap->bits + ptrdiff_t(y) * bitmap->stride);
          for (int x = 0; x < argb->w; ++x) {
            uint32_t p = src[x], a = p >> 24;
            if (a == 255) {
              dst[x] = p & 0x00FFFFFF;
            } else {
              uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255,
                       b = (p & 0xFF) * a / 255;
              dst[x] = (r << 16) | (g << 8) | b;
            }
          }
        }
      }
      SDL_FreeSurface(argb);
    }
  }
  SDL_FreeSurface(surface);
  return bitmap;
}

// Hands the descriptor to SDL, which closes it.
SDL_RWops* StreamOf(int fd) {
  FILE* stream = ::fdopen(fd, "rb");
  if (!stream) {
    ::close(fd);
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromFP(stream, SDL_TRUE);
  if (!rw) std::fclose(stream);
  return rw;
}

// ---- GIF ----

// giflib asks for a byte or a sub-block at a time; reads go through a buffer.
struct GifSource {
  int fd = -1;
  uint8_t buffer[65536];
  size_t begin = 0, end = 0;
};

int ReadGif(GifFileType* gif, GifByteType* out, int size) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  int done = 0;
  while (done < size) {
    if (source->begin == source->end) {
      ssize_t n = ::read(source->fd, source->buffer, sizeof source->buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      source->begin = 0;
      source->end = size_t(n);
    }
    size_t take = std::min(size_t(size - done), source->end - source->begin);
    std::memcpy(out + done, source->buffer + source->begin, take);
    source->begin += take;
    done += int(take);
  }
  return done;
}

// Walks the records up to the first image's descriptor and reads it, the graphic
// control of its extensions kept; false for a file that ends or fails before it.
bool ReadFirstImageDesc(GifFileType* gif, GraphicsControlBlock& control) {
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
    if (type == IMAGE_DESC_RECORD_TYPE) break;
    if (type != EXTENSION_RECORD_TYPE) return false;  // the end, before any image
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
      DGifExtensionToGCB(block[0], block + 1, &control);
    while (block)
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  }
  return DGifGetImageDesc(gif) != GIF_ERROR;
}

// The colour map as 0x00RRGGBB; the transparent index (if any) black.
void FillPalette(const ColorMapObject& colors, const GraphicsControlBlock& control,
                 uint32_t (&palette)[256]) {
  for (int i = 0; i < colors.ColorCount && i < 256; ++i) {
    const GifColorType& c = colors.Colors[i];
    palette[i] = (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
  }
  if (control.TransparentColor >= 0 && control.TransparentColor < 256)
    palette[control.TransparentColor] = 0;
}

HBITMAP DecodeGif(GifFileType* gif) {
  if (!WithinBounds(gif->SWidth, gif->SHeight) && (gif->SWidth != 0 || gif->SHeight != 0))
    return nullptr;
  GraphicsControlBlock control{};
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  if (!ReadFirstImageDesc(gif, control)) return nullptr;
  const GifImageDesc& image = gif->Image;
  if (!WithinBounds(image.Width, image.Height) || image.Left < 0 || image.Top < 0) return nullptr;
  // A logical screen of 0 x 0 (written by some tools) is taken to be the image's extent.
  int64_t width = gif->SWidth, height = gif->SHeight;
  if (width == 0 || height == 0) {
    width = int64_t(image.Left) + image.Width;
    height = int64_t(image.Top) + image.Height;
    if (!WithinBounds(width, height)) return nullptr;
  }
  const ColorMapObject* colors = image.ColorMap ? image.ColorMap : gif->SColorMap;
  if (!colors || !colors->Colors) return nullptr;
  uint32_t palette[256] = {};
  FillPalette(*colors, control, palette);

  HBITMAP bitmap = CreateScreenBitmap(int(width), int(height));
  if (!bitmap) return nullptr;
  std::vector<GifPixelType> line(size_t(image.Width));
  auto putRow = [&](int row) {
    int64_t y = int64_t(image.Top) + row;
    if (y >= height) return;
    auto* dst = reinterpret_cast<uint32_t*>(bitmap->bits + ptrdiff_t(y) * bitmap->stride);
    int64_t visible = std::min<int64_t>(image.Width, width - image.Left);
    for (int64_t x = 0; x < visible; ++x) dst[image.Left + x] = palette[line[size_t(x)]];
  };
  bool ok = true;
  if (image.Interlace) {
    static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4 && ok; ++pass)
      for (int row = start[pass]; row < image.Height && ok; row += step[pass]) {
        ok = DGifGetLine(gif, line.data(), image.Width) != GIF_ERROR;
        if (ok) putRow(row);
      }
  } else {
    for (int row = 0; row < image.Height && ok; ++row) {
      ok = DGifGetLine(gif, line.data(), image.Width) != GIF_ERROR;
      if (ok) putRow(row);
    }
  }
  if (!ok) {
    DeleteObject(bitmap);
    return nullptr;
  }
  return bitmap;
}

// Runs use(gif) on the file's GIF reader; false when giflib cannot open it.
template <typename Use>
bool WithGif(int fd, Use use) {
  auto source = std::make_unique<GifSource>();
  source->fd = fd;
  int error = 0;
  GifFileType* gif = DGifOpen(source.get(), ReadGif, &error);
  if (!gif) return false;
  use(gif);
  DGifCloseFile(gif, &error);
  return true;
}

HBITMAP LoadGif(int fd) {
  HBITMAP bitmap = nullptr;
  WithGif(fd, [&](GifFileType* gif) { bitmap = DecodeGif(gif); });
  return bitmap;
}

// The logical screen's size, or the first image's extent when the screen is 0 x 0,
// as DecodeGif takes them.
bool GifSize(int fd, int64_t* width, int64_t* height) {
  bool sized = false;
  WithGif(fd, [&](GifFileType* gif) {
    *width = gif->SWidth;
    *height = gif->SHeight;
    sized = *width != 0 || *height != 0;
    GraphicsControlBlock control{};
    if (sized || !ReadFirstImageDesc(gif, control)) return;
    *width = int64_t(gif->Image.Left) + gif->Image.Width;
    *height = int64_t(gif->Image.Top) + gif->Image.Height;
    sized = true;
  });
  return sized;
}

// The size the header of a picture of this format gives.
bool HeaderSize(int fd, ImageFormat format, int64_t fileSize, int64_t* width, int64_t* height) {
  switch (format) {
    case ImageFormat::Gif: return GifSize(fd, width, height);
    case ImageFormat::Png: return PngSize(fd, fileSize, width, height);
    case ImageFormat::Jpeg: return JpegSize(fd, width, height);
    case ImageFormat::Bmp: return BmpSize(fd, width, height);
    case ImageFormat::Unknown: break;
  }
  return false;
}

// The file at a device path, open for blocking reads, when it is a regular file of
// the user's own; -1 otherwise.
int OpenOwnImageFile(LPCWSTR devicePath, std::string* path, struct stat* st) {
  *path = DeviceHostPath(devicePath);
  if (path->empty()) return -1;
  int fd = OpenOwnRegularFile(*path, st);
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// FAT keeps modification times in steps of two seconds, the other common file
// systems in far finer ones.
constexpr int64_t SettledNs = 2'000'000'000;

int64_t Nanoseconds(const struct timespec& t) {
  return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

int64_t NowNs() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

ImageFileStamp StampOf(const std::string& path, const struct stat& st) {
  const int64_t modified = Nanoseconds(st.st_mtim);
  return ImageFileStamp{
      path,
      uint64_t(st.st_dev),
      uint64_t(st.st_ino),
      int64_t(st.st_size),
      modified,
      Nanoseconds(st.st_ctim),
      modified < NowNs() - SettledNs,
  };
}

// Decodes the open file and closes it.
HBITMAP DecodeImageFile(int fd, const struct stat& st) {
  ImageFormat format = Sniff(fd);
  if (format == ImageFormat::Gif) {
    // giflib reads the screen and image sizes itself and is stopped before decoding.
    HBITMAP bitmap = LoadGif(fd);
    ::close(fd);
    return bitmap;
  }
  int64_t width = 0, height = 0;
  if (!HeaderSize(fd, format, st.st_size, &width, &height) || !WithinBounds(width, height)) {
    ::close(fd);
    return nullptr;
  }
  SDL_RWops* rw = StreamOf(fd);
  if (!rw) return nullptr;
  SDL_Surface* surface = nullptr;
  switch (format) {
    case ImageFormat::Png: surface = ReadPngStream(rw); break;
    case ImageFormat::Jpeg: surface = ReadJpegStream(rw); break;
    case ImageFormat::Bmp: surface = SDL_LoadBMP_RW(rw, 0); break;
    case ImageFormat::Gif:
    case ImageFormat::Unknown: break;
  }
  SDL_RWclose(rw);
  return FromSurface(surface);
}

}  // namespace

bool SHImageFileStamp(LPCWSTR devicePath, ImageFileStamp* stamp) {
  *stamp = ImageFileStamp{};
  std::string path = DeviceHostPath(devicePath);
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      !TrustedAsOwn(path, st))
    return false;
  *stamp = StampOf(path, st);
  return true;
}

bool SHImageFileSize(LPCWSTR devicePath, int64_t* width, int64_t* height) {
  std::string path;
  struct stat st;
  int fd = OpenOwnImageFile(devicePath, &path, &st);
  if (fd < 0) return false;
  bool sized = HeaderSize(fd, Sniff(fd), st.st_size, width, height);
  ::close(fd);
  return sized;
}

HBITMAP SHLoadImageFile(LPCWSTR devicePath, ImageFileStamp* stamp) {
  if (stamp) *stamp = ImageFileStamp{};
  std::string path;
  struct stat st;
  int fd = OpenOwnImageFile(devicePath, &path, &st);
  if (fd < 0) return nullptr;
  // Taken before decoding: a write while the decoder reads changes the file's stamp.
  const ImageFileStamp opened = StampOf(path, st);
  if (stamp) *stamp = opened;
  if (HBITMAP remembered = RecallPicture(opened)) {
    ::close(fd);
    return remembered;
  }
  HBITMAP bitmap = DecodeImageFile(fd, st);
  // The cache vouches for a picture only while a write shows in the stamp: the
  // change time, which no one sets back, has settled too.
  if (bitmap && opened.settled && opened.changedNs < NowNs() - SettledNs)
    RememberPicture(opened, bitmap);
  return bitmap;
}
