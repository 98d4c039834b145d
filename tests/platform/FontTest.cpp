/*
 * Checks text measuring and drawing by reading extents and pixels back from a headless device. The
 * fixture adds a 200 by 80 bitmap to that device; tests draw on it through dc_ or a second
 * context, then look for ink with FindInk or compare pixels one by one. Tests that only need sizes
 * go through MeasureIn, which borrows the screen context. A font has to be deselected before it
 * can be deleted, so tests select the previous font again first. The fallback tests at the end
 * need a CJK font on the desktop and skip themselves without one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/drawing/src/FontCache.h"
#include "platform/drawing/src/FontFace.h"
#include "platform/drawing/src/GdiObjects.h"
#include "platform/Gdi.h"
#include "tests/platform/DrawingFixture.h"

namespace {

// The face name stays empty, which asks for the default face. The caller owns the font and deletes
// it once no context has it selected.
HFONT MakeFont(LONG height, LONG weight = FW_NORMAL) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  return CreateFontIndirectW(&lf);
}

// The extent limit of 0 cuts nothing off, because no fit count is asked for. The size starts at -1
// so that a failed call cannot pass for an empty text.
SIZE Measure(HDC dc, const std::u16string& text) {
  SIZE size{-1, -1};
  EXPECT_TRUE(
      GetTextExtentExPointW(dc, text.c_str(), int(text.size()), 0, nullptr, nullptr, &size));
  return size;
}

// Selecting the old font again comes before the delete, which is refused while the font is
// selected; the expectation on DeleteObject would catch a wrong order.
SIZE MeasureIn(LONG height, LONG weight, const std::u16string& text) {
  HDC screen = GetDC(nullptr);
  HFONT font = MakeFont(height, weight);
  HFONT previous = SelectObject(screen, font);
  SIZE size = Measure(screen, text);
  SelectObject(screen, previous);
  EXPECT_TRUE(DeleteObject(font));
  ReleaseDC(nullptr, screen);
  return size;
}

// Where ink lies on a canvas that started white.
struct Ink {
  // Starts as an inside-out box, so the first inked pixel sets all four edges through min and max:
  // a single pixel at x = 5 gives left 5 and right 6. Without ink right stays -1, which any()
  // tests, and the edges mean nothing.
  int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;  // right, bottom exclusive
  bool any() const { return right >= 0; }
};

class FontTest : public DrawingDevice {
 protected:
  // The device has to run before the context and bitmap are made. The bitmap that was selected at
  // first is kept for TearDown.
  void SetUp() override {
    DrawingDevice::SetUp();
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateCompatibleBitmap(dc_, Width, Height);
    previous_ = SelectObject(dc_, bitmap_);
  }
  // Undoes SetUp in reverse: the bitmap is deselected before it is deleted, and the device stops
  // last.
  void TearDown() override {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    DrawingDevice::TearDown();
  }
  void Clear(COLORREF color = RGB(255, 255, 255)) {
    HBRUSH brush = CreateSolidBrush(color);
    RECT all{0, 0, Width, Height};
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
  }
  // Scans the whole canvas, so ink outside the expected area widens the box and shows up in the
  // caller's checks. The background must be the exact colour of the last Clear.
  Ink FindInk(HDC dc, COLORREF background = RGB(255, 255, 255)) const {
    Ink ink;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x)
        if (GetPixel(dc, x, y) != background) {
          ink.left = std::min(ink.left, x);
          ink.right = std::max(ink.right, x + 1);
          ink.top = std::min(ink.top, y);
          ink.bottom = std::max(ink.bottom, y + 1);
        }
    return ink;
  }

  static constexpr int Width = 200, Height = 80;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr, previous_ = nullptr;
};

TEST_F(FontTest, ExtentsGrowWithTheTextAndTheHeight) {
  SIZE last{0, 0};
  for (LONG height : {-10, -20, -40}) {
    SIZE one = MeasureIn(height, FW_NORMAL, u"1");
    SIZE three = MeasureIn(height, FW_NORMAL, u"123");
    EXPECT_GT(one.cx, 0);
    EXPECT_GT(three.cx, one.cx * 2);
    EXPECT_GT(three.cx, last.cx);
    EXPECT_GT(three.cy, last.cy);
    // A negative height asks for a character height, and the cell adds some room to it: for -20
    // the cell must be 20 to 32 pixels high.
    EXPECT_GE(three.cy, -height) << "the cell holds the character height";
    EXPECT_LE(three.cy, -height * 3 / 2 + 2);
    last = three;
  }
}

TEST_F(FontTest, BoldIsWiderThanRegular) {
  SIZE regular = MeasureIn(-30, FW_NORMAL, u"0123456789");
  SIZE bold = MeasureIn(-30, FW_BOLD, u"0123456789");
  // Ten digits and a margin of 10 pixels: bold must add more than one pixel per digit on average,
  // which rounding alone would not explain.
  EXPECT_GT(bold.cx, regular.cx + 10);
}

TEST_F(FontTest, DefaultFontFollowsTheScreenDpi) {
  // A context's own font and a LOGFONT of height 0 are the same default font.
  SIZE own = Measure(dc_, u"Backspace");
  SIZE zero = MeasureIn(0, FW_NORMAL, u"Backspace");
  EXPECT_EQ(own.cx, zero.cx);
  EXPECT_EQ(own.cy, zero.cy);
  EXPECT_GE(own.cy, 12);
  // Only the screen size changes, from 240 by 320 to 480 by 640, while the dpi argument stays 0.
  // The default text must double with it, give or take rounding.
  DeviceStop();
  StartDevice(480, 640);
  SIZE vga = MeasureIn(0, FW_NORMAL, u"Backspace");
  EXPECT_NEAR(vga.cx, own.cx * 2, 4);
  EXPECT_NEAR(vga.cy, own.cy * 2, 2);
}

TEST_F(FontTest, PositiveHeightIsTheCell) {
  // A positive height asks for the whole cell, so 30 yields a cell of 27 to 30 pixels. With -30
  // the characters alone take that height and the cell comes out taller.
  SIZE cell = MeasureIn(30, FW_NORMAL, u"8");
  EXPECT_LE(cell.cy, 30);
  EXPECT_GE(cell.cy, 27);
  EXPECT_LT(cell.cy, MeasureIn(-30, FW_NORMAL, u"8").cy);
}

TEST_F(FontTest, FitCountAndPartialExtents) {
  HFONT font = MakeFont(-20);
  HFONT previous = SelectObject(dc_, font);
  // U+1D7D8 (a double-struck 0) takes two UTF-16 units, which share one extent.
  std::u16string text = u"12\U0001D7D834";
  // The count of 5 passed below covers 1, 2, the two units of the pair and 3; the final 4 is left
  // out. So partial[2] and partial[3] belong to the pair and partial[4] ends the measured text.
  int partial[5] = {};
  int fit = -1;
  SIZE size{};
  ASSERT_TRUE(GetTextExtentExPointW(dc_, text.c_str(), 5, 100000, &fit, partial, &size));
  EXPECT_EQ(fit, 5);
  EXPECT_LT(partial[0], partial[1]);
  EXPECT_LT(partial[1], partial[2]);
  EXPECT_EQ(partial[2], partial[3]);
  EXPECT_LT(partial[3], partial[4]);
  EXPECT_NEAR(partial[4], size.cx, 2);

  // A limit equal to an extent still admits that character: partial[1] fits two units. One pixel
  // less than partial[2] shuts out the whole pair, so the count falls from 4 to 2 and is never 3.
  ASSERT_TRUE(GetTextExtentExPointW(dc_, text.c_str(), 5, partial[1], &fit, nullptr, nullptr));
  EXPECT_EQ(fit, 2);
  ASSERT_TRUE(GetTextExtentExPointW(dc_, text.c_str(), 5, partial[2], &fit, nullptr, nullptr));
  EXPECT_EQ(fit, 4) << "a pair fits whole or not at all";
  ASSERT_TRUE(GetTextExtentExPointW(dc_, text.c_str(), 5, partial[2] - 1, &fit, nullptr, nullptr));
  EXPECT_EQ(fit, 2);
  // An empty text succeeds with nothing fitted and no width, while a null text with a count, or a
  // count of -2, is refused.
  ASSERT_TRUE(GetTextExtentExPointW(dc_, text.c_str(), 0, 0, &fit, nullptr, &size));
  EXPECT_EQ(fit, 0);
  EXPECT_EQ(size.cx, 0);
  EXPECT_FALSE(GetTextExtentExPointW(dc_, nullptr, 3, 0, nullptr, nullptr, &size));
  EXPECT_FALSE(GetTextExtentExPointW(dc_, text.c_str(), -2, 0, nullptr, nullptr, &size));
  SelectObject(dc_, previous);
  DeleteObject(font);
}

TEST_F(FontTest, LoneSurrogatesAndNulsAreMeasuredAsCharacters) {
  // The high surrogate is followed by a digit and the low one ends the text, so neither finds a
  // partner. The explicit count of 6 carries the measuring past the NUL in the middle.
  const char16_t broken[] = {u'1', 0xD800, u'2', 0, u'3', 0xDC00};
  SIZE size{};
  ASSERT_TRUE(GetTextExtentExPointW(dc_, broken, 6, 0, nullptr, nullptr, &size));
  EXPECT_GT(size.cx, Measure(dc_, u"123").cx);
}

struct AlignCase {
  UINT format;
  const char* name;
};

TEST_F(FontTest, DrawTextPutsInkWhereTheFormatSays) {
  const RECT box{20, 10, 180, 70};
  HFONT font = MakeFont(-24, FW_BOLD);
  HFONT previous = SelectObject(dc_, font);
  SetBkMode(dc_, TRANSPARENT);
  SIZE size = Measure(dc_, u"888");
  const AlignCase cases[] = {{DT_LEFT | DT_SINGLELINE, "left"},
                             {DT_CENTER | DT_VCENTER | DT_SINGLELINE, "centre"},
                             {DT_RIGHT | DT_VCENTER | DT_SINGLELINE, "right"}};
  for (const AlignCase& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    RECT r = box;
    // The count of -1 means the text ends at its NUL. The return value is the height of the text,
    // the same as the measured cell.
    EXPECT_EQ(DrawTextW(dc_, u"888", -1, &r, c.format), size.cy);
    Ink ink = FindInk(dc_);
    ASSERT_TRUE(ink.any());
    EXPECT_NEAR(ink.right - ink.left, size.cx, 4);
    // DT_LEFT is 0 and has no bit to test, so left alignment is what remains after the other two.
    if (c.format & DT_RIGHT) {
      EXPECT_NEAR(ink.right, box.right, 3);
    } else if (c.format & DT_CENTER) {
      // Comparing sums of edges avoids halving: the box gives 20 + 180 = 200, and a tolerance of 3
      // lets the centre be off by 1.5 pixels. The vertical check is looser, as digits need not sit
      // in the middle of their cell.
      EXPECT_NEAR(ink.left + ink.right, box.left + box.right, 3);
    } else {
      EXPECT_NEAR(ink.left, box.left, 3);
    }
    if (c.format & DT_VCENTER)
      EXPECT_NEAR(ink.top + ink.bottom, box.top + box.bottom, 6);
    else
      EXPECT_LT(ink.top, box.top + 10);
  }
  SelectObject(dc_, previous);
  DeleteObject(font);
}

TEST_F(FontTest, DrawTextStaysInsideTheRectangleAndTheClip) {
  HFONT font = MakeFont(-40, FW_BOLD);
  HFONT previous = SelectObject(dc_, font);
  SetBkMode(dc_, TRANSPARENT);
  Clear();
  // Wider than its rectangle: right-aligned, cut at the rectangle's left edge.
  RECT narrow{50, 20, 90, 60};
  DrawTextW(dc_, u"1234567", -1, &narrow, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  Ink ink = FindInk(dc_);
  ASSERT_TRUE(ink.any());
  EXPECT_GE(ink.left, 50);
  EXPECT_LE(ink.right, 90);
  EXPECT_GE(ink.top, 20);
  EXPECT_LE(ink.bottom, 60);
  EXPECT_GE(ink.right - ink.left, 36) << "the cut text fills the width";

  // A window's paint context clipped to part of its surface.
  Clear();
  // The paint context draws on the same bitmap that dc_ holds, shifted 10 pixels to the right.
  // FindInk reads through dc_, so its result is in bitmap coordinates, as the clip of 30 to 60 is.
  HDC paint =
      CreateTargetDc(nullptr, bitmap_, POINT{10, 0}, RectRegion::Of(RECT{30, 0, 60, Height}));
  SelectObject(paint, font);
  SetBkMode(paint, TRANSPARENT);
  RECT wide{0, 0, 190, Height};
  DrawTextW(paint, u"8888888", -1, &wide, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  ink = FindInk(dc_);
  ASSERT_TRUE(ink.any());
  EXPECT_GE(ink.left, 30);
  EXPECT_LE(ink.right, 60);
  // The font is selected in both contexts, so both let go of it before it is deleted.
  DestroyTargetDc(paint);
  SelectObject(dc_, previous);
  DeleteObject(font);
}

TEST_F(FontTest, TextThroughAClipOfTwoPartsIsTheWholeTextInsideThem) {
  HFONT font = MakeFont(-40, FW_NORMAL);
  HFONT previous = SelectObject(dc_, font);
  SetBkMode(dc_, TRANSPARENT);
  RECT box{0, 0, Width, Height};
  // Row by row from the top, so pixel x, y lies at y * Width + x, the index used in the comparison
  // below.
  auto pixels = [&] {
    std::vector<COLORREF> out;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) out.push_back(GetPixel(dc_, x, y));
    return out;
  };
  Clear();
  DrawTextW(dc_, u"1234567", -1, &box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  const std::vector<COLORREF> whole = pixels();
  // Two parts that cut glyphs apart, and the paint context of a window over them.
  RectRegion parts = RectRegion::Of(RECT{40, 10, 95, 50});
  parts.Add(RECT{120, 30, 190, 70});
  Clear();
  HDC paint = CreateTargetDc(nullptr, bitmap_, POINT{0, 0}, parts);
  SelectObject(paint, font);
  SetBkMode(paint, TRANSPARENT);
  DrawTextW(paint, u"1234567", -1, &box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  DestroyTargetDc(paint);
  const std::vector<COLORREF> clipped = pixels();
  // Counts the ink that the clip should let through. Without it the comparison would also pass if
  // both drawings were blank.
  int inked = 0;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const size_t i = size_t(y) * Width + size_t(x);
      // Inside the clip the pixels must equal the unclipped drawing exactly, so clipping may not
      // shift a glyph or change its edges; outside it the canvas must still be white.
      const COLORREF expected = parts.Contains(x, y) ? whole[i] : RGB(255, 255, 255);
      ASSERT_EQ(clipped[i], expected) << x << "," << y;
      inked += parts.Contains(x, y) && whole[i] != RGB(255, 255, 255);
    }
  EXPECT_GT(inked, 100) << "both parts hold ink";
  SelectObject(dc_, previous);
  DeleteObject(font);
}

TEST_F(FontTest, GlyphsAreBlendedInTheTextColourOnBothFormats) {
  HFONT font = MakeFont(-40, FW_BOLD);
  BITMAPINFO info{};
  // The negative height makes the rows run from the top down, and the format is 24 bits per pixel
  // without compression.
  info.bmiHeader = {40, Width, -Height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dibDc = CreateCompatibleDC(nullptr);
  HBITMAP dibPrevious = SelectObject(dibDc, dib);
  Clear();
  // Copies the white canvas, since a new DIB section starts out black and blended edges depend on
  // what lies beneath them.
  BitBlt(dibDc, 0, 0, Width, Height, dc_, 0, 0, SRCCOPY);
  for (HDC dc : {dc_, dibDc}) {
    HFONT previous = SelectObject(dc, font);
    SetTextColor(dc, RGB(200, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    RECT r{0, 0, Width, Height};
    DrawTextW(dc, u"88", 2, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, previous);
  }
  int solid = 0, partial = 0;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      COLORREF c = GetPixel(dc_, x, y);
      ASSERT_EQ(GetPixel(dibDc, x, y), c) << "both formats get the same ink";
      // Blending from white to 200, 0, 0 takes red from 255 down to 200 and green and blue
      // together from 255 to 0. Half coverage gives about 227, 127, 127, so red below 200 or
      // unequal green and blue would mean a wrong blend.
      ASSERT_EQ(GetRValue(c) >= 200, true);
      ASSERT_EQ(GetGValue(c), GetBValue(c)) << "only toward the text colour";
      if (c == RGB(200, 0, 0))
        ++solid;
      else if (c != RGB(255, 255, 255))
        ++partial;
    }
  EXPECT_GT(solid, 100);
  EXPECT_GT(partial, 20) << "edges are anti-aliased";
  SelectObject(dibDc, dibPrevious);
  DeleteObject(dib);
  DeleteDC(dibDc);
  DeleteObject(font);
}

TEST_F(FontTest, OpaqueModeFillsTheTextCell) {
  // Black text on black leaves only the background fill visible, so the ink box found here is the
  // text cell and not the digit. In transparent mode the same drawing must leave no trace.
  Clear(RGB(0, 0, 0));
  SetTextColor(dc_, RGB(0, 0, 0));
  RECT r{10, 10, 190, 70};
  int height = DrawTextW(dc_, u"1", 1, &r, DT_LEFT | DT_SINGLELINE);  // OPAQUE by default
  Ink box = FindInk(dc_, RGB(0, 0, 0));
  ASSERT_TRUE(box.any());
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.top, 10);
  EXPECT_EQ(box.bottom, 10 + height);
  EXPECT_EQ(GetPixel(dc_, box.left, box.top), RGB(255, 255, 255));
  Clear(RGB(0, 0, 0));
  SetBkMode(dc_, TRANSPARENT);
  DrawTextW(dc_, u"1", 1, &r, DT_LEFT | DT_SINGLELINE);
  EXPECT_FALSE(FindInk(dc_, RGB(0, 0, 0)).any());
}

TEST_F(FontTest, ExtremeFontsAndTextsStayBounded) {
  HFONT huge = MakeFont(-100000, FW_BOLD);
  HFONT previous = SelectObject(dc_, huge);
  // The requested height of 100000 has to be cut down to something that can be drawn: the cell
  // must stay between 100 and 1000 pixels.
  SIZE size = Measure(dc_, u"8");
  EXPECT_GT(size.cy, 100);
  EXPECT_LT(size.cy, 1000);
  std::u16string longText(50000, u'8');
  SetBkMode(dc_, TRANSPARENT);
  Clear();
  RECT r{0, 0, Width, Height};
  // Right alignment puts nearly all of the 50000 digits far to the left of the canvas; the last
  // ones must still appear.
  EXPECT_GT(DrawTextW(dc_, longText.c_str(), int(longText.size()), &r,
                      DT_RIGHT | DT_VCENTER | DT_SINGLELINE),
            0);
  EXPECT_TRUE(FindInk(dc_).any());
  // Right and bottom lie before left and top. The result is not checked; the call only has to
  // return.
  RECT inverted{100, 50, 10, 5};
  DrawTextW(dc_, u"8", 1, &inverted, DT_LEFT);
  EXPECT_EQ(DrawTextW(dc_, nullptr, 1, &r, DT_LEFT), 0);
  EXPECT_EQ(DrawTextW(dc_, u"8", 1, nullptr, DT_LEFT), 0);
  SelectObject(dc_, previous);
  DeleteObject(huge);
}

TEST_F(FontTest, SelectedFontsCannotBeDeletedAndFontsOutliveTheCache) {
  HFONT font = MakeFont(-18);
  HFONT stock = SelectObject(dc_, font);
  ASSERT_NE(stock, nullptr);
  EXPECT_FALSE(DeleteObject(font));
  SIZE before = Measure(dc_, u"42");
  // The faces are dropped while the font is still selected, so the second measuring must manage
  // without the cached face and arrive at the same width.
  FontCacheClear();
  SIZE after = Measure(dc_, u"42");
  EXPECT_EQ(before.cx, after.cx);
  // SelectObject hands back the font it replaces, which shows that the refused delete left it
  // selected. Now free, it can be deleted once; after that, deleting or selecting it fails.
  EXPECT_EQ(SelectObject(dc_, stock), font);
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_FALSE(DeleteObject(font));
  EXPECT_EQ(SelectObject(dc_, font), nullptr);
  // Deleting the stock font reports success but leaves it usable, as the measuring that follows
  // shows.
  EXPECT_TRUE(DeleteObject(stock)) << "the stock font stays";
  EXPECT_GT(Measure(dc_, u"42").cx, 0);
}

// A character the font's face lacks is drawn from the desktop's font for it: a
// Japanese text in the default face comes out as the CJK face draws it, never as
// the boxes of characters no font has.
const std::u16string Japanese = u"編集エラー";
const std::u16string PrivateUse = u"\uE000\uE001\uE002\uE003\uE004";  // no font has these

// The family of the face fontconfig gives for a character; "" when the desktop has
// no face for it.
std::string FallbackFamily(char32_t c) {
  LOGFONTW lf{};
  lf.lfHeight = -20;
  Face* face = OpenSizedFace(MatchFaceFile(KeyOf(lf), {c}), lf.lfHeight, 0);
  // Order matters: the face is checked for null first, and ReadFaceFile must succeed before ft is
  // used. Glyph index 0 stands for a missing character.
  if (!face || IndexOf(*face, c) == 0 || !ReadFaceFile(*face) || !face->ft->family_name) return "";
  return face->ft->family_name;
}

// The pixels and extent of a text drawn in black on white in the bold face of a
// family ("": the default face).
std::vector<COLORREF> DrawInFamily(HDC dc, const std::u16string& text, const std::string& family,
                                   SIZE* size) {
  LOGFONTW lf{};
  lf.lfHeight = -20;
  lf.lfWeight = FW_BOLD;
  // Copies the name unit by unit and stops one short of LF_FACESIZE, so the zero from the
  // initialiser still ends it. An empty family leaves the name empty.
  for (size_t i = 0; i < family.size() && i + 1 < LF_FACESIZE; ++i) lf.lfFaceName[i] = family[i];
  HFONT font = CreateFontIndirectW(&lf);
  HFONT previous = SelectObject(dc, font);
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  // Repeats the Width and Height of FontTest, which a free function does not see by name; the two
  // must stay the same.
  RECT all{0, 0, 200, 80};
  FillRect(dc, &all, white);
  DeleteObject(white);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  DrawTextW(dc, text.c_str(), int(text.size()), &all, DT_LEFT | DT_SINGLELINE);
  GetTextExtentExPointW(dc, text.c_str(), int(text.size()), 0, nullptr, nullptr, size);
  SelectObject(dc, previous);
  DeleteObject(font);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < all.bottom; ++y)
    for (int x = 0; x < all.right; ++x) pixels.push_back(GetPixel(dc, x, y));
  return pixels;
}

TEST_F(FontTest, MissingCharactersAreTheFallbackFacesOwnGlyphs) {
  const std::string family = FallbackFamily(U'編');
  if (family.empty()) GTEST_SKIP() << "needs a CJK font (fonts-wqy-microhei, fonts-noto-cjk)";
  SIZE fallback{}, own{}, boxes{};
  const std::vector<COLORREF> drawn = DrawInFamily(dc_, Japanese, "", &fallback);
  // Naming the CJK family outright must give the same pixels and width as reaching it by fallback.
  // The private-use text shows what missing characters look like, and the Japanese text must
  // differ from it.
  EXPECT_EQ(drawn, DrawInFamily(dc_, Japanese, family, &own)) << family;
  EXPECT_EQ(fallback.cx, own.cx);
  EXPECT_NE(drawn, DrawInFamily(dc_, PrivateUse, "", &boxes));
  EXPECT_GT(fallback.cx, 0);
}

TEST_F(FontTest, TheFallbackFaceIsRememberedInTheFontFileCache) {
  if (FallbackFamily(U'編').empty()) GTEST_SKIP() << "needs a CJK font";
  // The lookup above has already loaded faces, and the first device had no cache folder. Both the
  // device and the faces in memory must go, or the drawing might not consult fontconfig and write
  // its choice.
  DeviceStop();
  FontCacheClear();
  DeviceConfig config;
  config.cacheFolder = (UserRoot() / "cache").string();
  ASSERT_TRUE(DeviceStart(config));
  SIZE first{}, again{};
  DrawInFamily(dc_, Japanese, "", &first);
  std::stringstream cache;
  cache << std::ifstream(UserRoot() / "cache" / "fonts.cache").rdbuf();
  // U+7DE8 is the first character of the Japanese text and 700 is FW_BOLD, the weight DrawInFamily
  // asks for. The file is read while the device still runs, so the entry must be written by the
  // time the drawing returns.
  EXPECT_NE(cache.str().find("sans-serif/700/0/U+7DE8\t"), std::string::npos) << cache.str();
  EXPECT_EQ(cache.str().find("/U+E000"), std::string::npos) << "a character no font has";
  // A later start takes it from there.
  FontCacheClear();
  DrawInFamily(dc_, Japanese, "", &again);
  EXPECT_EQ(again.cx, first.cx);
}

}  // namespace
