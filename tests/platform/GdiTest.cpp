/*
 * Exercises the drawing calls against bitmaps whose pixels are known in advance, then reads the
 * result back through GetPixel, the raw DIB bytes or the device's screen. Bitmaps made by the
 * fixture's two helpers stay selected in their contexts until TearDown, while handles a test
 * creates itself are released at its end. Tests of clipped contexts draw through a target context
 * and look at the same surface through a second, memory context, which has neither the offset nor
 * the clip. Expected pixels come from a separate per-pixel calculation, with right and bottom
 * edges exclusive throughout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/drawing/src/GdiObjects.h"
#include "platform/Gdi.h"
#include "platform/Window.h"
#include "tests/platform/DrawingFixture.h"

namespace {

// Contexts obtained from MemoryDc and DibDc belong to the fixture, so a test must not delete them
// or their bitmaps. A test may ask for many of them, as they are held in a list until TearDown.
class GdiTest : public DrawingDevice {
 protected:
  // A memory context holding a new 32-bit bitmap; both are freed at the end of the test.
  HDC MemoryDc(int width, int height, HBITMAP* bitmap = nullptr) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP b = CreateCompatibleBitmap(dc, width, height);
    EXPECT_NE(b, nullptr);
    // A braced list is evaluated from left to right, and SelectObject returns the bitmap the
    // context held before, which TearDown needs to put back.
    owned_.push_back({dc, SelectObject(dc, b), b});
    if (bitmap) *bitmap = b;
    return dc;
  }
  // A 24-bit DIB section selected into a memory context.
  HDC DibDc(int width, int height, uint8_t** bits, HBITMAP* bitmap = nullptr) {
    BITMAPINFO info{};
    // The fields are header size, width, height, planes, bits, compression, image size, resolution
    // and palette counts. An image size of 0 is allowed for BI_RGB, and 3780 pixels per metre is
    // about 96 per inch. A negative height stores the top row first, a positive one the bottom row
    // first.
    info.bmiHeader = {40, width, height, 1, 24, BI_RGB, 0, 3780, 3780, 0, 0};
    void* raw = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
    EXPECT_NE(b, nullptr);
    *bits = static_cast<uint8_t*>(raw);
    // The bits pointer refers to memory belonging to the section, so it is valid until TearDown
    // deletes the bitmap.
    HDC dc = CreateCompatibleDC(nullptr);
    owned_.push_back({dc, SelectObject(dc, b), b});
    if (bitmap) *bitmap = b;
    return dc;
  }
  // The order matters: a bitmap still selected into a context is refused by DeleteObject, so the
  // previous one goes back first. The base teardown follows once the handles are released.
  void TearDown() override {
    for (auto& o : owned_) {
      SelectObject(o.dc, o.previous);
      EXPECT_TRUE(DeleteObject(o.bitmap));
      EXPECT_TRUE(DeleteDC(o.dc));
    }
    DrawingDevice::TearDown();
  }

 private:
  // One context with the bitmap selected into it and the bitmap it replaced.
  struct Owned {
    HDC dc;
    HBITMAP previous;
    HBITMAP bitmap;
  };
  std::vector<Owned> owned_;
};

// Fills a rectangle given in context coordinates, right and bottom exclusive. FillRect takes the
// brush as an argument without selecting it, so the brush can be deleted at once.
void Fill(HDC dc, RECT r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// Checks the byte layout in both directions: bytes written by hand are read as colours, and a
// painted colour is read as bytes.
TEST_F(GdiTest, DibSectionHasTheDeviceByteLayout) {
  uint8_t* bits = nullptr;
  HBITMAP dib = nullptr;
  // The negative height makes row 0 the first in memory, so pixel (x, y) starts at y * 16 + x * 3.
  HDC dc = DibDc(5, -3, &bits, &dib);  // 15 bytes of pixels per row, padded to 16
  BITMAP info{};
  ASSERT_EQ(GetObjectW(dib, sizeof info, &info), int(sizeof info));
  EXPECT_EQ(info.bmWidth, 5);
  EXPECT_EQ(info.bmHeight, 3);
  EXPECT_EQ(info.bmWidthBytes, 16);
  EXPECT_EQ(info.bmBitsPixel, 24);
  EXPECT_EQ(info.bmBits, bits);

  // Bytes written at row 1, column 2 show there after a copy to the screen format...
  uint8_t* p = bits + 1 * 16 + 2 * 3;
  // This is byte 22, from 1 * 16 + 2 * 3. The DIB stores blue first while RGB() takes red first,
  // hence the reversed order in the expected colour below.
  p[0] = 0x11, p[1] = 0x22, p[2] = 0x33;  // blue, green, red
  HDC screen = MemoryDc(5, 3);
  ASSERT_TRUE(BitBlt(screen, 0, 0, 5, 3, dc, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(screen, 2, 1), RGB(0x33, 0x22, 0x11));
  EXPECT_EQ(GetPixel(screen, 1, 1), RGB(0, 0, 0));

  // ... and a pixel painted in the screen format lands in those bytes on the way back.
  Fill(screen, RECT{4, 2, 5, 3}, RGB(0xAA, 0xBB, 0xCC));
  // The copy covers the whole bitmap, so the earlier pixel at (2, 1) is rewritten with its own
  // value and the painted corner arrives with it.
  ASSERT_TRUE(BitBlt(dc, 0, 0, 5, 3, screen, 0, 0, SRCCOPY));
  // Byte 44 starts the last pixel of the last row: it takes bytes 44 to 46, and byte 47 is
  // padding.
  const uint8_t* q = bits + 2 * 16 + 4 * 3;
  EXPECT_EQ(q[0], 0xCC);
  EXPECT_EQ(q[1], 0xBB);
  EXPECT_EQ(q[2], 0xAA);
  // Five pixels use bytes 0 to 14 of row 0, which leaves byte 15 as its one padding byte.
  EXPECT_EQ(bits[15], 0) << "padding stays untouched";
}

// With a positive height, the row shown at the top is the last one in memory, while drawing
// coordinates still count from the top.
TEST_F(GdiTest, PositiveHeightDibKeepsItsRowsBottomFirst) {
  uint8_t* bits = nullptr;
  HDC dc = DibDc(2, 3, &bits);
  Fill(dc, RECT{0, 0, 1, 1}, RGB(1, 2, 3));  // the top-left pixel
  const uint8_t* lastStored = bits + 2 * 8;  // stride of 2 pixels: 6, padded to 8
  // Blue comes first, so RGB(1, 2, 3) is stored as 3, 2, 1. The first byte of the memory belongs
  // to the bottom-left pixel, which was not painted.
  EXPECT_EQ(lastStored[0], 3);
  EXPECT_EQ(lastStored[2], 1);
  EXPECT_EQ(bits[0], 0);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(1, 2, 3));
}

// Each refused description differs from a usable one in a single respect or in its size, and a
// valid bitmap at the end shows that its limits are exact.
TEST_F(GdiTest, BadBitmapDescriptionsAreRefused) {
  BITMAPINFO info{};
  // A pointer that is not null to begin with, so the check after the call proves that a refusal
  // clears it.
  void* bits = reinterpret_cast<void*>(1);
  // Everything is well formed here except the depth: a section of 32 bits is refused, where
  // DibDc's 24 bits are accepted.
  info.bmiHeader = {40, 4, -4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biWidth = 0;
  EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  info.bmiHeader.biWidth = 100000;
  // At 300000 bytes a row this would take 30000000000 bytes, more than a 32-bit size can express.
  info.bmiHeader.biHeight = -100000;
  EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);

  HDC screen = GetDC(nullptr);
  EXPECT_EQ(CreateCompatibleBitmap(screen, -1, 10), nullptr);
  // 2^20 by 2^20 is 2^40 pixels; a product kept in 32 bits would wrap to 0 and look harmless.
  EXPECT_EQ(CreateCompatibleBitmap(screen, 1 << 20, 1 << 20), nullptr);
  HBITMAP black = CreateCompatibleBitmap(screen, 3, 2);
  BITMAP record{};
  ASSERT_EQ(GetObjectW(black, sizeof record, &record), int(sizeof record));
  EXPECT_EQ(record.bmBitsPixel, 32);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP previous = SelectObject(dc, black);
  // (2, 1) is the last pixel of a 3 x 2 bitmap, and x = 3 is the first column outside it.
  // CLR_INVALID differs from every colour RGB() can make.
  EXPECT_EQ(GetPixel(dc, 2, 1), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 3, 1), CLR_INVALID);
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(black);
  ReleaseDC(nullptr, screen);
}

// Pixel memory is handed out zeroed, not written black: a bitmap made where a freed
// one was drawn white is black all over, small (from the heap) and large (mapped).
TEST_F(GdiTest, ANewBitmapIsBlackWhereAFreedOneWasDrawn) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // At four bytes a pixel the sides give 256 bytes and 1440000 bytes.
  for (const int side : {8, 600}) {
    HBITMAP drawn = CreateCompatibleBitmap(screen, side, side);
    HBITMAP previous = SelectObject(dc, drawn);
    const RECT all{0, 0, side, side};
    FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
    // Without this the bitmap would still be selected, DeleteObject would refuse it, and no memory
    // would be freed for the next one to reuse.
    SelectObject(dc, previous);
    DeleteObject(drawn);
    HBITMAP fresh = CreateCompatibleBitmap(screen, side, side);
    previous = SelectObject(dc, fresh);
    // Counts the pixels that are not black, so that a failure gives one message with the side
    // instead of up to 360000.
    int white = 0;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) white += GetPixel(dc, x, y) != RGB(0, 0, 0);
    EXPECT_EQ(white, 0) << side;
    SelectObject(dc, previous);
    DeleteObject(fresh);
  }
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

// Each pixel (x + i, y + j) of the destination takes source pixel (xs + i, ys + j)
// when both lie inside their bitmaps; every other pixel keeps its value.
struct BlitCase {
  const char* name;
  // Destination corner and size, then the source corner. The source has no size of its own, since
  // blits are not scaled.
  int x, y, width, height, xs, ys;
};

TEST_F(GdiTest, BitBltClipsAtEveryEdge) {
  // For example, at (-2, -3) destination pixel (0, 0) takes source pixel (2, 3), leaving a strip
  // two pixels wide and one high. With the source corner at (-1, -2) it is destination pixel (1,
  // 2) that takes source (0, 0). INT_MIN plus INT_MAX is -1, so the huge negative place ends
  // before the bitmap begins.
  const BlitCase cases[] = {
      {"whole", 1, 1, 4, 4, 0, 0},
      {"beyond the destination's right and bottom", 4, 5, 4, 4, 0, 0},
      {"before the destination's left and top", -2, -3, 4, 4, 0, 0},
      {"from before the source's left and top", 0, 0, 4, 4, -1, -2},
      {"from beyond the source's right and bottom", 0, 0, 6, 6, 2, 3},
      {"huge size", 0, 0, INT_MAX, INT_MAX, 0, 0},
      {"huge negative place", INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0},
      {"huge source place", 0, 0, 4, 4, INT_MAX, INT_MIN},
      {"empty", 2, 2, 0, 3, 0, 0},
      {"wholly outside", 7, 0, 4, 4, 0, 0},
  };
  // Sides of the square source and destination. The destination is larger, so even a whole copy
  // leaves a border to check.
  constexpr int S = 4, D = 6;
  // The colour encodes its coordinates: source pixel (2, 3) is RGB(12, 23, 99). A copy that is off
  // by one therefore shows up, and none of these colours equals the untouched one.
  auto sourceColor = [](int x, int y) { return RGB(BYTE(10 + x), BYTE(20 + y), 99); };
  const COLORREF untouched = RGB(7, 7, 7);
  for (int destBits : {32, 24}) {
    for (int sourceBits : {32, 24}) {
      for (const BlitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", " << sourceBits << " to " << destBits);
        uint8_t* unused = nullptr;
        HDC src = sourceBits == 32 ? MemoryDc(S, S) : DibDc(S, -S, &unused);
        // Both depths are made top row first and filled through the context, so the expected
        // pixels are the same for each pair of formats.
        HDC dst = destBits == 32 ? MemoryDc(D, D) : DibDc(D, -D, &unused);
        for (int y = 0; y < S; ++y)
          for (int x = 0; x < S; ++x) Fill(src, RECT{x, y, x + 1, y + 1}, sourceColor(x, y));
        Fill(dst, RECT{0, 0, D, D}, untouched);
        // Success is expected even where clipping leaves nothing to copy, as for the empty and the
        // wholly outside case.
        EXPECT_TRUE(BitBlt(dst, c.x, c.y, c.width, c.height, src, c.xs, c.ys, SRCCOPY));
        for (int y = 0; y < D; ++y) {
          for (int x = 0; x < D; ++x) {
            // Calculated in 64 bits, because 0 - INT_MIN is 2147483648 and does not fit an int.
            // That offset is then not below a width of INT_MAX, so the pixel counts as untouched.
            int64_t i = int64_t(x) - c.x, j = int64_t(y) - c.y;
            int64_t sx = c.xs + i, sy = c.ys + j;
            bool copied = i >= 0 && j >= 0 && i < c.width && j < c.height && sx >= 0 && sy >= 0 &&
                          sx < S && sy < S;
            COLORREF expected = copied ? sourceColor(int(sx), int(sy)) : untouched;
            ASSERT_EQ(GetPixel(dst, x, y), expected) << "at " << x << "," << y;
          }
        }
      }
    }
  }
}

// Source and destination overlap here. The reds 1 2 3 4 must become 1 1 2 3; copying from left to
// right in place would spread the first pixel and give 1 1 1 1.
TEST_F(GdiTest, BitBltWithinOneBitmapCopiesTheOriginalPixels) {
  HDC dc = MemoryDc(4, 1);
  for (int x = 0; x < 4; ++x) Fill(dc, RECT{x, 0, x + 1, 1}, RGB(BYTE(x + 1), 0, 0));
  ASSERT_TRUE(BitBlt(dc, 1, 0, 3, 1, dc, 0, 0, SRCCOPY));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(dc, x, 0), RGB(BYTE(x == 0 ? 1 : x), 0, 0));
}

TEST_F(GdiTest, ContextOriginAndClipLimitEveryDrawing) {
  // A context drawing into a surface it does not own, as a window's paint does:
  // (0, 0) of the context is (2, 1) of the surface, and only {3, 2, 6, 5} may change.
  HBITMAP surface = CreateScreenBitmap(8, 6);
  // The origin and the region are both given in surface coordinates, while the drawing calls below
  // use context coordinates.
  HDC dc = CreateTargetDc(nullptr, surface, POINT{2, 1}, RectRegion::Of(RECT{3, 2, 6, 5}));
  HDC view = CreateCompatibleDC(nullptr);
  // The second context has the same surface selected, so it reads every pixel at its true place,
  // including those the target context may not touch.
  HBITMAP previous = SelectObject(view, surface);
  // In surface coordinates this is {-8, -9, 102, 101}, far beyond the bitmap on each side.
  Fill(dc, RECT{-10, -10, 100, 100}, RGB(255, 0, 0));
  HDC src = MemoryDc(8, 8);
  Fill(src, RECT{0, 0, 8, 8}, RGB(0, 255, 0));
  BitBlt(dc, 0, 0, 2, 2, src, 0, 0, SRCCOPY);  // surface {2, 1, 4, 3}: only (3, 2) is inside
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool inside = x >= 3 && x < 6 && y >= 2 && y < 5;
      COLORREF expected = !inside              ? RGB(0, 0, 0)
                          : (x == 3 && y == 2) ? RGB(0, 255, 0)
                                               : RGB(255, 0, 0);
      EXPECT_EQ(GetPixel(view, x, y), expected) << x << "," << y;
    }
  }
  // Context (1, 1) is surface (3, 2), the green pixel. Context (0, 0) is surface (2, 1): it exists
  // in the bitmap but lies outside the clip, so it cannot be read either.
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID) << "outside the clip";
  // The target context goes first and leaves the surface alive; the view must then let go of the
  // surface before it can be deleted.
  DestroyTargetDc(dc);
  SelectObject(view, previous);
  DeleteDC(view);
  DeleteObject(surface);
}

TEST_F(GdiTest, ClipNarrowsToARectangleAndComesBackToWhatTheContextMayDrawOn) {
  // The context of the test above: (0, 0) is (2, 1) of the surface, {3, 2, 6, 5} its part.
  HBITMAP surface = CreateScreenBitmap(8, 6);
  HDC dc = CreateTargetDc(nullptr, surface, POINT{2, 1}, RectRegion::Of(RECT{3, 2, 6, 5}));
  HDC view = CreateCompatibleDC(nullptr);
  HBITMAP previous = SelectObject(view, surface);
  // Returns the smallest rectangle around the surface pixels of one colour. It starts inside out,
  // so the first match sets all four sides, and with no match it stays {8, 6, 0, 0}.
  auto drawn = [&](COLORREF color) {
    RECT r{8, 6, 0, 0};
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x)
        if (GetPixel(view, x, y) == color)
          r = RECT{std::min<LONG>(r.left, x), std::min<LONG>(r.top, y),
                   std::max<LONG>(r.right, x + 1), std::max<LONG>(r.bottom, y + 1)};
    return r;
  };
  auto same = [](RECT a, RECT b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  // Context {2, 0, 10, 2} is surface {4, 1, 12, 3}; within the part, {4, 2, 6, 3}.
  EXPECT_EQ(IntersectClipRect(dc, 2, 0, 10, 2), SIMPLEREGION);
  struct Case {
    RECT rect;  // context coordinates
    BOOL visible;
  };
  // The clip is now {2, 1, 4, 2} in context coordinates. The last three rectangles merely touch
  // its left, right and bottom edge, and since edges are exclusive they share no pixel with it.
  for (const Case& c :
       {Case{{2, 1, 3, 2}, TRUE}, Case{{0, 0, 3, 2}, TRUE}, Case{{1, 1, 2, 2}, FALSE},
        Case{{4, 1, 9, 2}, FALSE}, Case{{2, 2, 3, 3}, FALSE}})
    EXPECT_EQ(RectVisible(dc, &c.rect), c.visible) << c.rect.left << "," << c.rect.top;
  Fill(dc, RECT{-10, -10, 100, 100}, RGB(255, 0, 0));
  EXPECT_TRUE(same(drawn(RGB(255, 0, 0)), RECT{4, 2, 6, 3}));
  // Context {0, 0, 1, 1} is surface {2, 1, 3, 2}, which has nothing in common with the narrowed
  // clip. An empty result is still a success, reported as NULLREGION and not as 0.
  EXPECT_EQ(IntersectClipRect(dc, 0, 0, 1, 1), NULLREGION) << "nothing of both";
  RECT all{-10, -10, 100, 100};
  EXPECT_FALSE(RectVisible(dc, &all));
  // Passing no region undoes the narrowing, even after it became empty, but keeps the limit the
  // context was created with.
  EXPECT_EQ(SelectClipRgn(dc, nullptr), SIMPLEREGION);
  Fill(dc, all, RGB(0, 255, 0));
  EXPECT_TRUE(same(drawn(RGB(0, 255, 0)), RECT{3, 2, 6, 5})) << "the part again, never beyond";
  // A memory context's is its bitmap, the one selected last.
  HDC memory = MemoryDc(4, 3);
  EXPECT_EQ(IntersectClipRect(memory, 1, 1, 2, 2), SIMPLEREGION);
  EXPECT_EQ(SelectClipRgn(memory, nullptr), SIMPLEREGION);
  // (3, 2) lies outside the narrowed {1, 1, 2, 2}, so reading it shows that the whole bitmap is
  // available again.
  EXPECT_NE(GetPixel(memory, 3, 2), CLR_INVALID);
  DestroyTargetDc(dc);
  // 0 is the error result, distinct from NULLREGION, which would mean a live context with an empty
  // clip.
  EXPECT_EQ(IntersectClipRect(dc, 0, 0, 1, 1), 0) << "a context no longer alive";
  EXPECT_EQ(SelectClipRgn(dc, nullptr), 0);
  EXPECT_FALSE(RectVisible(dc, &all));
  SelectObject(view, previous);
  DeleteDC(view);
  DeleteObject(surface);
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Whether a point lies in exactly one part, as a region's parts never overlap.
int PartsHolding(const RectRegion& region, LONG x, LONG y) {
  // Counts the parts holding the point: 0 means a lost pixel and 2 or more means overlapping
  // parts.
  int n = 0;
  for (const RECT& p : region) n += x >= p.left && x < p.right && y >= p.top && y < p.bottom;
  return n;
}

// A region may grow beyond what was added, since overlapping rectangles become one bounding part.
// {0, 0, 10, 10} with {5, 5, 20, 20} gives {0, 0, 20, 20}, which also holds (15, 0). The test
// therefore requires that added pixels are kept, not that no others appear.
TEST(RectRegion, KeepsApartWhatIsApartAndNeverLosesAPixel) {
  struct Case {
    const char* what;
    std::vector<RECT> added;
    int parts;
    RECT bounds;
  };
  // The bridge {5, 2, 35, 8} overlaps the first two rectangles, which become {0, 0, 40, 10}. The
  // six of the "many" case do not touch one another, so fitting them into MaxParts depends on
  // merging parts that are apart.
  const Case cases[] = {
      {"two far apart", {{2, 83, 48, 118}, {7, 11, 233, 35}}, 2, {2, 11, 233, 118}},
      {"overlapping", {{0, 0, 10, 10}, {5, 5, 20, 20}}, 1, {0, 0, 20, 20}},
      {"one inside another", {{0, 0, 30, 30}, {5, 5, 10, 10}}, 1, {0, 0, 30, 30}},
      {"touching edges stay two", {{0, 0, 10, 10}, {10, 0, 20, 10}}, 2, {0, 0, 20, 10}},
      // The last one joins the first two; the third stays apart.
      {"a bridge merges what it crosses",
       {{0, 0, 10, 10}, {30, 0, 40, 10}, {60, 20, 70, 30}, {5, 2, 35, 8}},
       2,
       {0, 0, 70, 30}},
      {"many",
       {{0, 0, 2, 2},
        {10, 0, 12, 2},
        {20, 0, 22, 2},
        {30, 0, 32, 2},
        {0, 50, 2, 52},
        {100, 100, 101, 101}},
       RectRegion::MaxParts,
       {0, 0, 101, 101}},
      {"empty ones add nothing", {{5, 5, 5, 9}, {3, 3, 1, 1}}, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    RectRegion region;
    for (const RECT& r : c.added) region.Add(r);
    EXPECT_EQ(region.count, c.parts) << c.what;
    EXPECT_TRUE(SameRect(region.Bounds(), c.bounds)) << c.what;
    for (const RECT& r : c.added)
      for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x)
          ASSERT_EQ(PartsHolding(region, x, y), 1) << c.what << " at " << x << "," << y;
  }
  RectRegion cut = RectRegion::Of(RECT{0, 0, 10, 10});
  cut.Add(RECT{20, 0, 30, 10});
  // Each part is cut on its own and keeps its position in the list: {0, 0, 10, 10} becomes {5, 5,
  // 10, 8}, and {20, 0, 30, 10} becomes {20, 5, 25, 8}.
  cut.IntersectWith(RECT{5, 5, 25, 8});
  ASSERT_EQ(cut.count, 2);
  EXPECT_TRUE(SameRect(cut.parts[0], RECT{5, 5, 10, 8}));
  EXPECT_TRUE(SameRect(cut.parts[1], RECT{20, 5, 25, 8}));
  EXPECT_EQ(cut.Kind(), COMPLEXREGION);
  // This rectangle lies in the gap between the parts, inside their common bounds, and so must
  // leave nothing.
  cut.IntersectWith(RECT{12, 0, 18, 10});
  EXPECT_EQ(cut.Kind(), NULLREGION);
}

TEST_F(GdiTest, AClipRegionOfTwoPartsKeepsEveryDrawingToThem) {
  // A window's context with a two-part clip, (0, 0) at (1, 1) of the surface.
  HBITMAP surface = CreateScreenBitmap(20, 8);
  RectRegion parts = RectRegion::Of(RECT{2, 2, 5, 4});
  parts.Add(RECT{12, 3, 16, 7});
  HDC dc = CreateTargetDc(nullptr, surface, POINT{1, 1}, parts);
  HDC view = CreateCompatibleDC(nullptr);
  HBITMAP previous = SelectObject(view, surface);
  auto inParts = [&](int x, int y) { return parts.Contains(x, y); };
  // Holds in both directions: it fails if a pixel inside lacks the colour, and also if one outside
  // has it.
  auto only = [&](COLORREF color, auto inside) {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 20; ++x)
        if ((GetPixel(view, x, y) == color) != inside(x, y)) return false;
    return true;
  };
  Fill(dc, RECT{-5, -5, 50, 50}, RGB(255, 0, 0));
  EXPECT_TRUE(only(RGB(255, 0, 0), inParts)) << "FillRect";
  HDC source = MemoryDc(30, 10);
  Fill(source, RECT{0, 0, 30, 10}, RGB(0, 0, 255));
  // Context (-1, -1) is surface (0, 0), so the source covers the whole surface and the clip alone
  // decides what changes.
  BitBlt(dc, -1, -1, 30, 10, source, 0, 0, SRCCOPY);
  EXPECT_TRUE(only(RGB(0, 0, 255), inParts)) << "BitBlt";
  EXPECT_NE(GetPixel(dc, 1, 1), CLR_INVALID);
  EXPECT_EQ(GetPixel(dc, 5, 1), CLR_INVALID) << "between the parts";
  // On the surface these are {5, 1, 11, 9} and {1, 1, 20, 3}. The first fits in the gap although
  // it crosses the bounds of both parts; the second reaches row 2 of the first part and stops
  // above the second.
  RECT between{4, 0, 10, 8}, across{0, 0, 19, 2};
  EXPECT_FALSE(RectVisible(dc, &between));
  EXPECT_TRUE(RectVisible(dc, &across));
  // Narrowed to a rectangle that crosses the second part only; SelectClipRgn of no
  // region gives both back, and a region selected is cut to them.
  EXPECT_EQ(IntersectClipRect(dc, 6, 0, 13, 4), SIMPLEREGION);  // surface {7, 1, 14, 5}
  Fill(dc, RECT{-5, -5, 50, 50}, RGB(0, 255, 0));
  EXPECT_TRUE(
      only(RGB(0, 255, 0), [](int x, int y) { return x >= 12 && x < 14 && y >= 3 && y < 5; }));
  EXPECT_EQ(SelectClipRgn(dc, nullptr), COMPLEXREGION);
  HRGN region = CreateRectRgn(0, 0, 3, 20);  // context units: surface {1, 1, 4, 21}
  // The region is moved by the context's origin and cut to {2, 2, 4, 4}. The second part lies
  // outside it, so one rectangle is left.
  EXPECT_EQ(SelectClipRgn(dc, region), SIMPLEREGION);
  EXPECT_TRUE(DeleteObject(region)) << "the context holds a copy";
  Fill(dc, RECT{-5, -5, 50, 50}, RGB(255, 255, 0));
  EXPECT_TRUE(
      only(RGB(255, 255, 0), [](int x, int y) { return x >= 2 && x < 4 && y >= 2 && y < 4; }));
  EXPECT_FALSE(DeleteObject(region)) << "deleted once";
  EXPECT_EQ(SelectClipRgn(dc, region), 0) << "a region no longer alive";
  DestroyTargetDc(dc);
  SelectObject(view, previous);
  DeleteDC(view);
  DeleteObject(surface);
}

TEST_F(GdiTest, RectangleOutlinesInThePenAndFillsWithTheBrush) {
  HDC dc = MemoryDc(6, 5);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
  HPEN oldPen = SelectObject(dc, pen);
  HBRUSH oldBrush = SelectObject(dc, brush);
  // Right and bottom are exclusive, so the outline runs along columns 1 and 4 and rows 1 and 3,
  // with just (2, 2) and (3, 2) left to the brush.
  ASSERT_TRUE(Rectangle(dc, 1, 1, 5, 4));
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      bool inside = x >= 1 && x < 5 && y >= 1 && y < 4;
      bool edge = inside && (x == 1 || x == 4 || y == 1 || y == 3);
      COLORREF expected = edge ? RGB(0, 0, 255) : inside ? RGB(0, 255, 0) : RGB(0, 0, 0);
      EXPECT_EQ(GetPixel(dc, x, y), expected) << x << "," << y;
    }
  }
  // Takes the green brush out of the context. What the context held at first is still in oldBrush,
  // so the return value is not needed.
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Fill(dc, RECT{0, 0, 6, 5}, RGB(9, 9, 9));
  Rectangle(dc, 0, 0, 6, 5);
  EXPECT_EQ(GetPixel(dc, 2, 2), RGB(9, 9, 9)) << "a hollow brush leaves the inside";
  EXPECT_EQ(GetPixel(dc, 5, 4), RGB(0, 0, 255));
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));
}

// Follows the life of a bitmap, a brush, a stock object and a context: refused while selected,
// deleted once, and rejected as a stale handle afterwards.
TEST_F(GdiTest, SelectedObjectsCannotBeDeletedAndStockOnesAreNeverFreed) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 2, 2);
  HBITMAP original = SelectObject(dc, bitmap);
  ASSERT_NE(original, nullptr);
  EXPECT_FALSE(DeleteObject(bitmap));
  // SelectObject returns the object it replaces, which makes this a check that the refused
  // deletion left the bitmap in place.
  EXPECT_EQ(SelectObject(dc, original), bitmap);
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_FALSE(DeleteObject(bitmap)) << "a deleted handle is refused";
  EXPECT_EQ(SelectObject(dc, bitmap), nullptr);

  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  HBRUSH stockWhite = SelectObject(dc, brush);
  EXPECT_EQ(stockWhite, GetStockObject(WHITE_BRUSH));
  EXPECT_FALSE(DeleteObject(brush));
  SelectObject(dc, stockWhite);
  EXPECT_TRUE(DeleteObject(brush));

  // Deleting a stock object reports success but has no effect, as the fill after it shows.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
  RECT r{0, 0, 1, 1};
  EXPECT_EQ(FillRect(dc, &r, GetStockObject(BLACK_BRUSH)), 1) << "still usable";
  EXPECT_EQ(GetStockObject(42), nullptr);
  EXPECT_TRUE(DeleteDC(dc));

  // Once deleted, the context is refused by each call, with that call's own failure value: FALSE,
  // CLR_INVALID or 0.
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
  EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), 0);
}

TEST_F(GdiTest, ScreenContextMeasuresButDrawsNowhere) {
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 240);
  EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 320);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
  HDC dc = MemoryDc(2, 2);
  // Drawing to the screen context is accepted without effect, whereas it cannot serve as the
  // source of a copy or be read.
  EXPECT_TRUE(BitBlt(screen, 0, 0, 2, 2, dc, 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(dc, 0, 0, 2, 2, screen, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(screen, 0, 0), CLR_INVALID);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 0);

  // The metrics belong to the running device, so it is started again at twice the size, and the
  // density doubles from 96 to 192.
  DeviceStop();
  StartDevice(480, 640);
  screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 480);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 192);
  ReleaseDC(nullptr, screen);
}

TEST_F(GdiTest, WindowContextDrawsIntoItsClientArea) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"GdiTestWindow";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND window = CreateWindowExW(0, u"GdiTestWindow", u"", WS_VISIBLE, 10, 40, 50, 30, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  DevicePump();
  HDC dc = GetDC(window);
  ASSERT_NE(dc, nullptr);
  // Negative coordinates are cut at the client area, which leaves the square from (0, 0) to (4,
  // 4).
  Fill(dc, RECT{-5, -5, 5, 5}, RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 4, 4), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 50, 0), CLR_INVALID) << "beyond the client area";
  EXPECT_EQ(ReleaseDC(window, dc), 1);
  int width = 0, height = 0;
  std::vector<uint32_t> screen = DeviceScreen(&width, &height);
  ASSERT_EQ(width, 240);
  // The window sits at (10, 40), so client (0, 0) is element 40 * 240 + 10 = 9610. Screen pixels
  // hold red in the high byte, unlike a COLORREF, where red is 0x0000FF.
  EXPECT_EQ(screen[size_t(40 * width + 10)], 0xFF0000u);
  EXPECT_EQ(screen[size_t(44 * width + 14)], 0xFF0000u);
  // One pixel diagonally past the filled square, and below it one row above the window, where an
  // unclipped fill would have drawn.
  EXPECT_NE(screen[size_t(45 * width + 15)], 0xFF0000u);
  EXPECT_NE(screen[size_t(39 * width + 10)], 0xFF0000u);

  HDC stale = GetDC(window);
  DestroyWindow(window);
  Fill(stale, RECT{0, 0, 5, 5}, RGB(0, 255, 0));  // draws nowhere once the window is gone
  EXPECT_EQ(GetPixel(stale, 0, 0), CLR_INVALID);
  EXPECT_EQ(GetDC(window), nullptr);
  // The context outlives its window and still has to be released, even though no new one can be
  // had for that window.
  EXPECT_EQ(ReleaseDC(window, stale), 1);
  UnregisterClassW(u"GdiTestWindow", nullptr);
}

}  // namespace
