/*
 * Writes small pictures in several formats, loads them through SHLoadImageFile and compares the
 * bitmap's pixels with values worked out by hand. WriteGif and Bmp build files with chosen
 * contents, and other tests then alter single header bytes or damage the data to see the file
 * refused. ImageTest covers decoding and the size bounds. PictureCacheTest loads pictures twice
 * with a cache folder set and inspects or alters the cache file in between; it shares one set of
 * source pictures, which must be older than two seconds before the first test starts.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/Gdi.h"
#include "platform/Image.h"
#include "support/TempFolder.h"
#include "tests/platform/DrawingFixture.h"

namespace {

// A GIF frame: its place on the logical screen and one palette index per pixel.
struct GifFrame {
  // Place and size in pixels on the logical screen, which may be larger than the frame.
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  int transparent = NO_TRANSPARENT_COLOR;
  // Holds width * height indexes from the top row down, even for an interlaced frame, since
  // WriteGif does the reordering.
  std::vector<GifPixelType> pixels;
};

// Palette: 0 black, 1 red, 2 green, 3 blue.
void WriteGif(const std::filesystem::path& path, int width, int height,
              const std::vector<GifFrame>& frames) {
  std::filesystem::create_directories(path.parent_path());
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  // A fatal check leaves this helper but not the test that called it, which then goes on with a
  // missing or partial file.
  ASSERT_NE(gif, nullptr);
  const GifColorType colors[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  // Asks for the 89a version, which the graphics control extension below belongs to. It must be
  // set before the screen description, as that writes the file's signature.
  EGifSetGifVersion(gif, true);
  ASSERT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, map), GIF_OK);
  for (const GifFrame& f : frames) {
    GraphicsControlBlock control{};
    // The control block applies to the image that follows it, so one is written ahead of each
    // frame.
    control.TransparentColor = f.transparent;
    GifByteType extension[4];
    size_t n = EGifGCBToExtension(&control, extension);
    ASSERT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), extension), GIF_OK);
    // With no colour map of its own, the frame uses the palette of the logical screen.
    ASSERT_EQ(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, nullptr),
              GIF_OK);
    // The library writes lines in the order given, so an interlaced frame must be supplied in its
    // stored order. Ten rows go out as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    std::vector<int> rows;
    if (f.interlaced) {
      const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < f.height; y += step[pass]) rows.push_back(y);
    } else {
      for (int y = 0; y < f.height; ++y) rows.push_back(y);
    }
    for (int y : rows) {
      // EGifPutLine takes a pointer to writable pixels, and the frame is const, so each row is
      // copied first.
      std::vector<GifPixelType> line(f.pixels.begin() + y * f.width,
                                     f.pixels.begin() + (y + 1) * f.width);
      ASSERT_EQ(EGifPutLine(gif, line.data(), f.width), GIF_OK);
    }
  }
  EGifCloseFile(gif, &error);
  // The library made its own copy of the palette, so this one is still ours to free.
  GifFreeMapObject(map);
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content; the folder must exist already.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The decoded bitmap's pixels, row by row, or empty when it gave none.
std::vector<COLORREF> Pixels(HBITMAP bitmap, int* width = nullptr, int* height = nullptr) {
  std::vector<COLORREF> out;
  // Without a bitmap, width and height are left as the caller set them.
  if (!bitmap) return out;
  BITMAP info{};
  EXPECT_EQ(GetObjectW(bitmap, sizeof info, &info), int(sizeof info));
  EXPECT_EQ(info.bmBitsPixel, 32) << "a screen-format bitmap";
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP previous = SelectObject(dc, bitmap);
  for (int y = 0; y < info.bmHeight; ++y)
    for (int x = 0; x < info.bmWidth; ++x) out.push_back(GetPixel(dc, x, y));
  // The bitmap must leave the context before the caller can delete it.
  SelectObject(dc, previous);
  DeleteDC(dc);
  if (width) *width = info.bmWidth;
  if (height) *height = info.bmHeight;
  return out;
}

// Loads a picture by its device path, copies its pixels out and frees the bitmap. An empty result
// means that it was refused; tests that need the handle itself call SHLoadImageFile directly.
std::vector<COLORREF> Load(const char16_t* path, int* width = nullptr, int* height = nullptr) {
  HBITMAP bitmap = SHLoadImageFile(path);
  std::vector<COLORREF> pixels = Pixels(bitmap, width, height);
  if (bitmap) {
    EXPECT_TRUE(DeleteObject(bitmap));
  }
  return pixels;
}

// The colours of palette indexes 0 to 3 in WriteGif, in that order.
constexpr COLORREF K = RGB(0, 0, 0), R = RGB(255, 0, 0), G = RGB(0, 255, 0), B = RGB(0, 0, 255);

class ImageTest : public DrawingDevice {
 protected:
  std::filesystem::path Skin(const char* name) const { return UserRoot() / "Windows" / name; }
};

TEST_F(ImageTest, GifFirstFrameWithPaletteTransparencyAndPlacement) {
  // The frame's rows are red, clear, blue and blue, clear, red. Placed at (1, 1) on a 5 x 3
  // screen, it leaves a black border, and its clear middle column shows black too.
  GifFrame first{1, 1, 3, 2, false, 2, {1, 2, 3, 3, 2, 1}};  // index 2 is transparent
  // This frame would turn the whole picture blue if it were drawn over the first.
  GifFrame second{0, 0, 5, 3, false, NO_TRANSPARENT_COLOR, std::vector<GifPixelType>(15, 3)};
  WriteGif(Skin("VexoCalc_P.gif"), 5, 3, {first, second});
  int width = 0, height = 0;
  std::vector<COLORREF> pixels = Load(u"\\Windows\\VexoCalc_P.gif", &width, &height);
  EXPECT_EQ(width, 5);
  EXPECT_EQ(height, 3);
  // The logical screen, with the first frame at (1, 1); the second frame is never drawn.
  std::vector<COLORREF> expected = {K, K, K, K, K,  //
                                    K, R, K, B, K,  //
                                    K, B, K, R, K};
  EXPECT_EQ(pixels, expected);
}

TEST_F(ImageTest, InterlacedGifRowsLandInTheirPlaces) {
  GifFrame frame{0, 0, 1, 10, true, NO_TRANSPARENT_COLOR, {}};
  // Row y has index y % 4, so a row put in the wrong place is visible. Row 8, for example, comes
  // second in the file but must end up second from last.
  for (int y = 0; y < 10; ++y) frame.pixels.push_back(GifPixelType(y % 4));
  WriteGif(Skin("i.gif"), 1, 10, {frame});
  std::vector<COLORREF> pixels = Load(u"\\Windows\\i.gif");
  std::vector<COLORREF> expected;
  for (int y = 0; y < 10; ++y) expected.push_back(std::vector<COLORREF>{K, R, G, B}[y % 4]);
  EXPECT_EQ(pixels, expected);
}

TEST_F(ImageTest, BrokenGifsGiveNone) {
  GifFrame frame{0, 0, 64, 64, false, NO_TRANSPARENT_COLOR, {}};
  for (int i = 0; i < 64 * 64; ++i) frame.pixels.push_back(GifPixelType((i * 7 / 3) % 4));
  WriteGif(Skin("whole.gif"), 64, 64, {frame});
  std::string bytes = ReadBytes(Skin("whole.gif"));
  // The intact file has to load, or the refusals below would prove nothing about the damage.
  ASSERT_FALSE(Load(u"\\Windows\\whole.gif").empty());

  // The headers are complete here and the pixel data breaks off, so a partly decoded picture must
  // not be returned.
  WriteFile(Skin("cut.gif"), bytes.substr(0, bytes.size() * 2 / 3));
  EXPECT_EQ(SHLoadImageFile(u"\\Windows\\cut.gif"), nullptr);
  // The signature takes 6 bytes and the screen description 7, so 10 bytes end in the middle of the
  // latter.
  WriteFile(Skin("header.gif"), bytes.substr(0, 10));
  EXPECT_EQ(SHLoadImageFile(u"\\Windows\\header.gif"), nullptr);
  // A logical screen of 65535 x 65535 is refused from its header.
  std::string huge = bytes;
  // Bytes 6 to 9 hold the logical screen's width and height, two bytes each.
  huge[6] = huge[7] = huge[8] = huge[9] = '\xFF';
  WriteFile(Skin("huge.gif"), huge);
  EXPECT_EQ(SHLoadImageFile(u"\\Windows\\huge.gif"), nullptr);
  // So is a first image larger than the bound inside a small screen.
  GifFrame big{0, 0, 1, 1, false, NO_TRANSPARENT_COLOR, {1}};
  WriteGif(Skin("bigimage.gif"), 1, 1, {big});
  std::string b = ReadBytes(Skin("bigimage.gif"));
  size_t descriptor = b.find('\x2C');  // the image separator
  ASSERT_NE(descriptor, std::string::npos);
  // After the separator come left and top with two bytes each, so width starts at offset 5 and
  // height at 7. The first 0x2C is the separator because the bytes before it, including a palette
  // of 0 and 255, do not contain that value.
  b[descriptor + 5] = b[descriptor + 6] = b[descriptor + 7] = b[descriptor + 8] = '\xFF';
  WriteFile(Skin("bigimage.gif"), b);
  EXPECT_EQ(SHLoadImageFile(u"\\Windows\\bigimage.gif"), nullptr);
}

// Least significant byte first, as BMP headers store numbers: 54 becomes 36 00 00 00 in
// hexadecimal. Each conversion to char keeps the low eight bits.
std::string Le32(uint32_t v) {
  return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}
std::string Le16(uint16_t v) { return std::string{char(v), char(v >> 8)}; }

// A 24-bit BMP of 3 x 2 pixels, stored bottom row first with rows padded to 12 bytes.
std::string Bmp(int32_t width, int32_t height, const std::string& rows) {
  // Pixel data starts at byte 54, after a file header of 14 bytes and an info header of 40. Width
  // and height are written as given and not checked against the rows, so a caller can claim a size
  // that the data does not have.
  std::string out = "BM" + Le32(uint32_t(54 + rows.size())) + Le32(0) + Le32(54);
  out += Le32(40) + Le32(uint32_t(width)) + Le32(uint32_t(height)) + Le16(1) + Le16(24) + Le32(0) +
         Le32(uint32_t(rows.size())) + Le32(2835) + Le32(2835) + Le32(0) + Le32(0);
  return out + rows;
}

TEST_F(ImageTest, BmpDecodesBottomUpRows) {
  // The lengths are passed explicitly because a zero byte would otherwise end the string. Bytes
  // run blue, green, red, so this row is red, green, blue; 9 bytes of pixels and 3 of padding make
  // 12.
  std::string bottom = std::string("\x00\x00\xFF", 3) + std::string("\x00\xFF\x00", 3) +
                       std::string("\xFF\x00\x00", 3) + std::string(3, '\0');
  std::string top = std::string("\xFF\xFF\xFF", 3) + std::string(6, '\0') + std::string(3, '\0');
  WriteFile(Skin("face.bmp"), Bmp(3, 2, bottom + top));
  int width = 0, height = 0;
  std::vector<COLORREF> pixels = Load(u"\\Windows\\face.bmp", &width, &height);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  // The second stored row is the top of the picture, so its white pixel comes first.
  EXPECT_EQ(pixels, (std::vector<COLORREF>{RGB(255, 255, 255), K, K, R, G, B}));

  // The header claims 20 million rows over 12 bytes of data, so the claimed size must be checked
  // before memory is taken for it.
  WriteFile(Skin("tall.bmp"), Bmp(1, 20000000, bottom));
  EXPECT_EQ(SHLoadImageFile(u"\\Windows\\tall.bmp"), nullptr);
  // A negative height means that the top row is stored first. A bound tested on the signed value
  // alone would let -20000 pass.
  WriteFile(Skin("topdown.bmp"), Bmp(20000, -20000, bottom));
  EXPECT_EQ(SHLoadImageFile(u"\\Windows\\topdown.bmp"), nullptr);
}

// A surface of one colour, given as alpha, red, green, blue from the high byte down. The caller
// frees it with SDL_FreeSurface.
SDL_Surface* Picture(int width, int height, uint32_t argb) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, argb);
  return s;
}

TEST_F(ImageTest, PngAndJpegDecodeByTheirFirstBytesNotTheirNames) {
  // The SDL writers do not create folders, so the Windows folder has to exist before the first
  // save.
  std::filesystem::create_directories(Skin("x").parent_path());
  SDL_Surface* png = Picture(4, 3, 0xFF00FF00);
  SDL_Rect corner{0, 0, 1, 1};
  // Filling replaces the pixel including its alpha and does not blend, so the saved file really
  // holds a translucent pixel.
  SDL_FillRect(png, &corner, 0x80FF0000);  // half transparent red
  ASSERT_EQ(IMG_SavePNG(png, Skin("png-named.gif").c_str()), 0);
  SDL_FreeSurface(png);
  int width = 0, height = 0;
  // The case differs from the name on disk, so this also checks that device paths ignore case.
  std::vector<COLORREF> pixels = Load(u"\\Windows\\PNG-named.GIF", &width, &height);
  ASSERT_EQ(pixels.size(), 12u);
  EXPECT_EQ(width, 4);
  EXPECT_EQ(pixels[1], G);
  // The bitmap keeps no transparency: red 255 at alpha 128 of 255 over black comes to 128, with 1
  // allowed for rounding.
  EXPECT_NEAR(GetRValue(pixels[0]), 128, 1) << "blended onto black";
  EXPECT_EQ(GetGValue(pixels[0]), 0);

  SDL_Surface* jpeg = Picture(16, 8, 0xFF2040C0);
  ASSERT_EQ(IMG_SaveJPG(jpeg, Skin("photo.gif").c_str(), 95), 0);
  SDL_FreeSurface(jpeg);
  pixels = Load(u"\\Windows\\photo.gif", &width, &height);
  ASSERT_EQ(pixels.size(), 128u);
  EXPECT_EQ(height, 8);
  // JPEG is lossy even at quality 95, hence the tolerance of 6. Pixel 50 is column 2 of row 3 in a
  // picture 16 wide.
  EXPECT_NEAR(GetRValue(pixels[50]), 0x20, 6);
  EXPECT_NEAR(GetGValue(pixels[50]), 0x40, 6);
  EXPECT_NEAR(GetBValue(pixels[50]), 0xC0, 6);
}

// Well-formed pictures that the decoders would read: the bounds alone refuse them.
TEST_F(ImageTest, PicturesBeyondTheBoundsAreRefused) {
  struct Case {
    int width, height;
    bool loads;
  };
  // The limit itself loads and one more is refused, tried in both directions so that neither side
  // goes unchecked.
  const Case sides[] = {
      {MaxImageSide, 1, true}, {MaxImageSide + 1, 1, false}, {1, MaxImageSide + 1, false}};
  std::filesystem::create_directories(Skin("x").parent_path());
  for (const Case& c : sides) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    SDL_Surface* s = Picture(c.width, c.height, 0xFF0000FF);
    ASSERT_EQ(IMG_SavePNG(s, Skin("p.png").c_str()), 0);
    ASSERT_EQ(SDL_SaveBMP(s, Skin("p.bmp").c_str()), 0);
    SDL_FreeSurface(s);
    // Index 3 is blue, so the GIF shows the same picture as the PNG and the BMP of this size.
    GifFrame frame{0,
                   0,
                   c.width,
                   c.height,
                   false,
                   NO_TRANSPARENT_COLOR,
                   std::vector<GifPixelType>(size_t(c.width) * size_t(c.height), 3)};
    WriteGif(Skin("p.gif"), c.width, c.height, {frame});
    for (const char16_t* path : {u"\\Windows\\p.png", u"\\Windows\\p.bmp", u"\\Windows\\p.gif"}) {
      HBITMAP bitmap = SHLoadImageFile(path);
      EXPECT_EQ(bitmap != nullptr, c.loads);
      DeleteObject(bitmap);
    }
  }
  // One pixel more than MaxImagePixels, each side within its bound.
  SDL_Surface* s = Picture(4097, 4096, 0xFF0000FF);
  ASSERT_EQ(IMG_SavePNG(s, Skin("many.png").c_str()), 0);
  SDL_FreeSurface(s);
  EXPECT_EQ(SHLoadImageFile(u"\\Windows\\many.png"), nullptr);
}

TEST_F(ImageTest, OversizedPngAndJpegHeadersAreRefusedBeforeDecoding) {
  SDL_Surface* s = Picture(2, 2, 0xFF0000FF);
  std::filesystem::create_directories(Skin("x").parent_path());
  ASSERT_EQ(IMG_SavePNG(s, Skin("small.png").c_str()), 0);
  ASSERT_EQ(IMG_SaveJPG(s, Skin("small.jpg").c_str(), 90), 0);
  SDL_FreeSurface(s);

  std::string png = ReadBytes(Skin("small.png"));
  // Eight bytes of signature, four of chunk length and four of chunk name come before the width,
  // which is stored high byte first: 0x5000 is 20480.
  png.replace(16, 4, std::string("\x00\x00\x50\x00", 4));  // width 20480
  WriteFile(Skin("wide.png"), png);
  EXPECT_EQ(SHLoadImageFile(u"\\Windows\\wide.png"), nullptr);

  std::string jpeg = ReadBytes(Skin("small.jpg"));
  size_t sof = jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  // FF C0 opens the frame header. Two bytes of marker, two of length and one of precision precede
  // the height and the width, which are replaced together.
  jpeg.replace(sof + 5, 4, std::string("\xFF\xFF\xFF\xFF", 4));  // 65535 x 65535
  WriteFile(Skin("huge.jpg"), jpeg);
  EXPECT_EQ(SHLoadImageFile(u"\\Windows\\huge.jpg"), nullptr);
}

// Damaged files of every format give none or a bitmap within the bounds, never a
// crash (the sanitizer build checks every read).
TEST_F(ImageTest, CorruptedFilesAreHandledSafely) {
  std::filesystem::create_directories(Skin("x").parent_path());
  SDL_Surface* s = Picture(9, 7, 0xFF336699);
  ASSERT_EQ(IMG_SavePNG(s, Skin("c.png").c_str()), 0);
  ASSERT_EQ(IMG_SaveJPG(s, Skin("c.jpg").c_str(), 80), 0);
  ASSERT_EQ(SDL_SaveBMP(s, Skin("c.bmp").c_str()), 0);
  SDL_FreeSurface(s);
  // Interlacing and a transparent index are both used, so that damage can also reach those paths
  // of the decoder.
  GifFrame frame{0, 0, 9, 7, true, 1, {}};
  for (int i = 0; i < 63; ++i) frame.pixels.push_back(GifPixelType(i % 4));
  WriteGif(Skin("c.gif"), 9, 7, {frame});
  uint32_t seed = 12345;
  // A small generator with a fixed seed, so each run damages the same bytes and a failure can be
  // repeated. Unsigned arithmetic wraps by definition, and the shift drops the low bits, which
  // repeat after few steps.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (const char* name : {"c.png", "c.jpg", "c.bmp", "c.gif"}) {
    const std::string original = ReadBytes(Skin(name));
    for (int round = 0; round < 150; ++round) {
      std::string damaged = original;
      // Between one and four bytes are changed, and every fifth round also cuts the file, possibly
      // down to nothing.
      for (int k = 0; k < 1 + round % 4; ++k) damaged[next() % damaged.size()] = char(next());
      if (round % 5 == 0) damaged.resize(next() % damaged.size());
      WriteFile(Skin("damaged"), damaged);
      HBITMAP bitmap = SHLoadImageFile(u"\\Windows\\damaged");
      if (bitmap) {
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        // Multiplied in 64 bits so that a wrong, very large size could not wrap around and pass
        // the check.
        EXPECT_LE(int64_t(info.bmWidth) * info.bmHeight, MaxImagePixels);
        DeleteObject(bitmap);
      }
    }
  }
}

TEST_F(ImageTest, OnlyRegularFilesOfAKnownFormatAreRead) {
  std::filesystem::create_directories(Skin("folder.gif"));
  EXPECT_EQ(SHLoadImageFile(u"\\Windows\\folder.gif"), nullptr);
  // Opening a pipe for reading normally blocks until something opens it for writing, and nothing
  // here does. A loader that waited would hang the test.
  ASSERT_EQ(mkfifo(Skin("fifo.gif").c_str(), 0600), 0);
  EXPECT_EQ(SHLoadImageFile(u"\\Windows\\fifo.gif"), nullptr) << "and does not wait for a writer";
  // This device supplies zero bytes without end, so reading the link's target to its end would not
  // finish.
  std::filesystem::create_symlink("/dev/zero", Skin("zero.gif"));
  EXPECT_EQ(SHLoadImageFile(u"\\Windows\\zero.gif"), nullptr);
  WriteFile(Skin("text.gif"), "just some text");
  EXPECT_EQ(SHLoadImageFile(u"\\Windows\\text.gif"), nullptr);
  WriteFile(Skin("empty.gif"), "");
  EXPECT_EQ(SHLoadImageFile(u"\\Windows\\empty.gif"), nullptr);
  EXPECT_EQ(SHLoadImageFile(u"\\Windows\\missing.gif"), nullptr);
  EXPECT_EQ(SHLoadImageFile(u"\\..\\outside.gif"), nullptr);
  EXPECT_EQ(SHLoadImageFile(nullptr), nullptr);
}

// The pictures of the cache tests, made once and left to settle: the cache keeps only
// a file whose modification and change times lie two seconds back (no one can set a
// change time back). Each test has a cache folder of its own.
class PictureCacheTest : public ::testing::Test {
 protected:
  static constexpr int NoisySide = 120;

  // Runs once for the suite, so the wait at its end is paid once and not for each test.
  static void SetUpTestSuite() {
    pictures_ = new TempFolder("vexo-pictures");
    GifFrame placed{1, 1, 3, 2, false, 2, {1, 2, 3, 3, 2, 1}};  // index 2 is transparent
    WriteGif(Path("placed.gif"), 5, 3, {placed});
    // A separate copy for the test that rewrites its picture, so that the others still find theirs
    // unchanged.
    WriteGif(Path("changing.gif"), 5, 3, {placed});
    GifFrame interlaced{0, 0, 40, 10, true, NO_TRANSPARENT_COLOR, {}};
    // Each row of 40 has a single colour, i / 40 being the row number, which gives ten flat
    // stripes.
    for (int i = 0; i < 400; ++i) interlaced.pixels.push_back(GifPixelType(i / 40 % 4));
    WriteGif(Path("interlaced.gif"), 40, 10, {interlaced});
    SDL_Surface* png = Picture(30, 20, 0xFF00FF00);
    ASSERT_EQ(IMG_SavePNG(png, Path("flat.png").c_str()), 0);
    SDL_FreeSurface(png);
    // No two neighbours alike, as in a photo: too many runs to be worth keeping.
    GifFrame noisy{0, 0, NoisySide, NoisySide, false, NO_TRANSPARENT_COLOR, {}};
    // The side of 120 divides by 3, so rows begin alike, but along a row the index changes at each
    // pixel: 14400 runs of length one.
    for (int i = 0; i < NoisySide * NoisySide; ++i) noisy.pixels.push_back(GifPixelType(i % 3));
    WriteGif(Path("noisy.gif"), NoisySide, NoisySide, {noisy});
    // A little more than the two seconds the cache asks for, counted from the last picture
    // written.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  }
  static void TearDownTestSuite() {
    delete pictures_;
    pictures_ = nullptr;
  }

  void SetUp() override {
    DeviceConfig config;
    // Must name the same folder as Path below, which adds Windows to it; otherwise the device
    // would not find the pictures.
    config.userRoot = (pictures_->Path() / "user").string();
    config.cacheFolder = cache_.Path().string();
    config.names.program = "vexocalc";
    ASSERT_TRUE(DeviceStart(config));
  }
  void TearDown() override { DeviceStop(); }

  static std::filesystem::path Path(const std::string& name) {
    return pictures_->Path() / "user" / "Windows" / name;
  }
  // The cache's files, and the one that holds the picture of this name (empty: none).
  std::vector<std::filesystem::path> CacheFiles() const {
    std::vector<std::filesystem::path> files;
    // The folder may not exist yet when nothing has been kept, and the list is then empty.
    if (std::filesystem::is_directory(cache_.Path() / "pictures"))
      for (const auto& entry : std::filesystem::directory_iterator(cache_.Path() / "pictures"))
        files.push_back(entry.path());
    return files;
  }
  // A cache file contains the host path of its picture, so searching the contents finds it without
  // knowing how cache files are named.
  std::filesystem::path CacheFileOf(const std::string& name) const {
    for (const std::filesystem::path& file : CacheFiles())
      if (ReadBytes(file).find(Path(name).string()) != std::string::npos) return file;
    return {};
  }

  // Shared by the tests of the suite and freed after the last one. The cache folder is an ordinary
  // member, and since each test gets a new fixture object it begins empty.
  static TempFolder* pictures_;
  TempFolder cache_{"vexo-picture-cache"};
};
TempFolder* PictureCacheTest::pictures_ = nullptr;

TEST_F(PictureCacheTest, FlatPicturesAreReadBackAsTheyWereDecoded) {
  for (const char* name : {"placed.gif", "interlaced.gif", "flat.png"}) {
    SCOPED_TRACE(name);
    const std::string file = name;
    // The names are plain ASCII, so each char can be widened to char16_t as it is.
    const std::u16string path = u"\\Windows\\" + std::u16string(file.begin(), file.end());
    int width = 0, height = 0;
    const std::vector<COLORREF> decoded = Load(path.c_str(), &width, &height);
    ASSERT_FALSE(decoded.empty());
    // The first load has to leave a cache file behind; otherwise the second load would merely
    // decode again and the comparison would show nothing.
    ASSERT_FALSE(CacheFileOf(name).empty()) << "kept once decoded";
    int againWidth = 0, againHeight = 0;
    EXPECT_EQ(Load(path.c_str(), &againWidth, &againHeight), decoded);
    EXPECT_EQ(againWidth, width);
    EXPECT_EQ(againHeight, height);
  }
  // Read back rather than decoded again: the last pixel as the cache has it.
  const std::filesystem::path kept = CacheFileOf("placed.gif");
  std::string bytes = ReadBytes(kept);
  // The last four bytes are the colour that the picture ends with. The bottom-right pixel of the
  // GIF is black, so white can come from nowhere but the altered cache file.
  bytes.replace(bytes.size() - 4, 4, std::string("\xFF\xFF\xFF\x00", 4));
  WriteBytes(kept, bytes);
  EXPECT_EQ(Load(u"\\Windows\\placed.gif").back(), RGB(255, 255, 255));

  // Counted beforehand, as the cache already holds the three flat pictures.
  const size_t files = CacheFiles().size();
  EXPECT_EQ(Load(u"\\Windows\\noisy.gif").size(), size_t(NoisySide * NoisySide));
  EXPECT_EQ(CacheFiles().size(), files) << "a picture without flat colours is not kept";
}

TEST_F(PictureCacheTest, AFileChangedSinceShowsItsNewPixels) {
  ASSERT_FALSE(Load(u"\\Windows\\changing.gif").empty());
  ASSERT_FALSE(CacheFileOf("changing.gif").empty());
  // The same size and modification time, as a copy with its times (cp -p) leaves it.
  const auto modified = std::filesystem::last_write_time(Path("changing.gif"));
  const auto size = std::filesystem::file_size(Path("changing.gif"));
  // The same frame with red and blue exchanged, which comes out at the same file size; the check
  // below makes sure of it.
  GifFrame other{1, 1, 3, 2, false, 2, {3, 2, 1, 1, 2, 3}};
  WriteGif(Path("changing.gif"), 5, 3, {other});
  // Size and modification time now match what the cache recorded. The change time cannot be set
  // back, so it is what still gives the new file away.
  std::filesystem::last_write_time(Path("changing.gif"), modified);
  ASSERT_EQ(std::filesystem::file_size(Path("changing.gif")), size);
  std::vector<COLORREF> expected = {K, K, K, K, K,  //
                                    K, B, K, R, K,  //
                                    K, R, K, B, K};
  EXPECT_EQ(Load(u"\\Windows\\changing.gif"), expected);
}

TEST_F(PictureCacheTest, ABrokenCacheFileIsPassedOverAndWrittenAnew) {
  const std::vector<COLORREF> decoded = Load(u"\\Windows\\placed.gif");
  const std::filesystem::path kept = CacheFileOf("placed.gif");
  ASSERT_FALSE(kept.empty());
  const std::string intact = ReadBytes(kept);
  // The program's name and a format number open the file, and a difference in either makes the
  // cache file unusable.
  const std::string header = "vexocalc picture 1\n";
  ASSERT_EQ(intact.compare(0, header.size(), header), 0);
  auto cut = [&](size_t size) { return intact.substr(0, size); };
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"header only", cut(header.size())},
      {"cut in the stamp", cut(header.size() + 10)},
      {"cut in the rows", cut(intact.size() - 6)},
      {"a byte more", intact + "x"},
      {"another program's", "othercalc picture 1\n" + intact.substr(header.size())},
      {"another version", "vexocalc picture 2\n" + intact.substr(header.size())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(kept, c.bytes);
    EXPECT_EQ(Load(u"\\Windows\\placed.gif"), decoded);
    // The picture is decoded from its source and the cache file is written again, byte for byte as
    // before, which also leaves the next case a fresh start.
    EXPECT_EQ(ReadBytes(kept), intact);
  }
  // Damage anywhere: a picture within the bounds or none, never a fault.
  uint32_t seed = 4242;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (int round = 0; round < 200; ++round) {
    std::string damaged = intact;
    for (int k = 0; k < 1 + round % 3; ++k) damaged[next() % damaged.size()] = char(next());
    // The damage is applied to the intact bytes each time, so rounds do not add up.
    WriteBytes(kept, damaged);
    HBITMAP bitmap = SHLoadImageFile(u"\\Windows\\placed.gif");
    // The source is unharmed, so there must be a bitmap whatever the cache holds. Its pixels are
    // not compared, since a changed colour byte can still form a readable cache file.
    ASSERT_NE(bitmap, nullptr) << "the file itself still decodes";
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    EXPECT_LE(int64_t(info.bmWidth) * info.bmHeight, MaxImagePixels);
    DeleteObject(bitmap);
  }
}

// The picture is written and loaded within two seconds: the load must give the right pixels and
// yet leave no cache file for it.
TEST_F(PictureCacheTest, AFileJustWrittenIsNotKept) {
  WriteGif(Path("fresh.gif"), 5, 3,
           {GifFrame{0, 0, 5, 3, false, NO_TRANSPARENT_COLOR, std::vector<GifPixelType>(15, 1)}});
  EXPECT_EQ(Load(u"\\Windows\\fresh.gif"), std::vector<COLORREF>(15, R));
  EXPECT_TRUE(CacheFileOf("fresh.gif").empty());
}

}  // namespace
