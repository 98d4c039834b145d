// A character the font's face lacks is drawn from the desktop's font for it: a
// Japanese text in the default face comes out as the CJK face draws it, never as
// the boxes of characters no font has.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/drawing/src/FontCache.h"
#include "platform/drawing/src/FontFace.h"
#include "platform/Gdi.h"
#include "tests/platform/DrawingFixture.h"

namespace {

const std::u16string Japanese = u"編集エラー";
const std::u16string PrivateUse = u"\uE000\uE001\uE002\uE003\uE004";  // no font has these

class FontFallbackTest : public DrawingDevice {
 protected:
  void SetUp() override {
    DrawingDevice::SetUp();
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateCompatibleBitmap(dc_, Width, Height);
    previous_ = SelectObject(dc_, bitmap_);
  }
  void TearDown() override {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    DrawingDevice::TearDown();
  }

  // The family of the face fontconfig gives for the text's first character; "" when
  // the desktop has no face for it.
  static std::string FallbackFamily(char32_t c) {
    LOGFONTW lf{};
    lf.lfHeight = -20;
    Face* face = OpenSizedFace(MatchFaceFile(KeyOf(lf), {c}), lf.lfHeight, 0);
    if (!face || FT_Get_Char_Index(face->ft, c) == 0 || !face->ft->family_name) return "";
    return face->ft->family_name;
  }

  // The pixels and extent of a text drawn in black on white in the bold face of a
  // family ("": the default face).
  std::vector<COLORREF> Draw(const std::u16string& text, const std::string& family, SIZE* size) {
    LOGFONTW lf{};
    lf.lfHeight = -20;
    lf.lfWeight = FW_BOLD;
    for (size_t i = 0; i < family.size() && i + 1 < LF_FACESIZE; ++i) lf.lfFaceName[i] = family[i];
    HFONT font = CreateFontIndirectW(&lf);
    HFONT previous = SelectObject(dc_, font);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    RECT all{0, 0, Width, Height};
    FillRect(dc_, &all, white);
    DeleteObject(white);
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, RGB(0, 0, 0));
    DrawTextW(dc_, text.c_str(), int(text.size()), &all, DT_LEFT | DT_SINGLELINE);
    GetTextExtentExPointW(dc_, text.c_str(), int(text.size()), 0, nullptr, nullptr, size);
    SelectObject(dc_, previous);
    DeleteObject(font);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) pixels.push_back(GetPixel(dc_, x, y));
    return pixels;
  }

  static constexpr int Width = 160, Height = 40;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr, previous_ = nullptr;
};

TEST_F(FontFallbackTest, MissingCharactersAreTheFallbackFacesOwnGlyphs) {
  const std::string family = FallbackFamily(U'編');
  if (family.empty()) GTEST_SKIP() << "needs a CJK font (fonts-wqy-microhei, fonts-noto-cjk)";
  SIZE fallback{}, own{}, boxes{};
  const std::vector<COLORREF> drawn = Draw(Japanese, "", &fallback);
  EXPECT_EQ(drawn, Draw(Japanese, family, &own)) << family;
  EXPECT_EQ(fallback.cx, own.cx);
  EXPECT_NE(drawn, Draw(PrivateUse, "", &boxes));
  EXPECT_GT(fallback.cx, 0);
}

TEST_F(FontFallbackTest, TheFallbackFaceIsRememberedInTheFontFileCache) {
  if (FallbackFamily(U'編').empty()) GTEST_SKIP() << "needs a CJK font";
  DeviceStop();
  FontCacheClear();
  DeviceConfig config;
  config.cacheFolder = (UserRoot() / "cache").string();
  ASSERT_TRUE(DeviceStart(config));
  SIZE first{}, again{};
  Draw(Japanese, "", &first);
  std::stringstream cache;
  cache << std::ifstream(UserRoot() / "cache" / "fonts.cache").rdbuf();
  EXPECT_NE(cache.str().find("sans-serif/700/0/U+7DE8\t"), std::string::npos) << cache.str();
  EXPECT_EQ(cache.str().find("/U+E000"), std::string::npos) << "a character no font has";
  // A later start takes it from there.
  FontCacheClear();
  Draw(Japanese, "", &again);
  EXPECT_EQ(again.cx, first.cx);
}

}  // namespace
