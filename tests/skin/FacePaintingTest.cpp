// The composed face: the normal panel, the display text in the skin's colour, the
// comma picture, the memory indicator and the held key in its pressed look, each
// picture one column and one row short of its key region.
#include <gtest/gtest.h>

#include "engine/CalcEngine.h"
#include "localization/MessageTexts.h"
#include "platform/Window.h"
#include "SkinFixture.h"

namespace {

constexpr int P = 60, H = 50;
constexpr uint32_t Normal = 0x102030, Pressed = 0x5A5A5A, CommaNormal = 0xC86400,
                   CommaPressed = 0x00C864, Indicator = 0xFA00FA;

// Key regions, inclusive, in panel coordinates.
struct Region {
  char code;
  int x0, y0, x1, y1;
};
constexpr Region Regions[] = {
    {'7', 2, 2, 11, 11},  {'.', 14, 2, 23, 11},  {'n', 26, 2, 35, 11},
    {'e', 2, 14, 37, 28}, {'m', 40, 15, 49, 24}, {',', 40, 30, 49, 39},
};

Picture FacePicture(uint32_t textColor) {
  Picture p(3 * P, H);
  p.Fill(0, 0, P - 1, H - 1, Normal);
  p.Fill(P, 0, 2 * P - 1, H - 1, Pressed);
  p.Fill(40, 30, 49, 39, CommaNormal);
  p.Fill(P + 40, 30, P + 49, 39, CommaPressed);
  p.Fill(P + 40, 15, P + 49, 24, Indicator);
  for (const Region& r : Regions) p.Fill(2 * P + r.x0, r.y0, 2 * P + r.x1, r.y1, ColorOf(r.code));
  p.Fill(2 * P - 1, H - 1, 2 * P - 1, H - 1, textColor);
  return p;
}

class FacePainting : public SkinDevice {
 protected:
  void Load(uint32_t textColor = 0xFFFFFF) {
    WriteFile("Windows/VexoCalc_P.gif", FacePicture(textColor).Bmp());
    ASSERT_TRUE(LoadSkin(skin));
    MakeCanvas();
  }
  void Paint(char key, const Text& text, int pressed) {
    skin.PaintFace(back.dc, key, text, pressed);
  }
  uint32_t At(int x, int y) {
    COLORREF c = GetPixel(back.dc, x, y);
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
  }
  // Every pixel of [x0, x1) × [y0, y1) has the colour.
  bool Area(int x0, int y0, int x1, int y1, uint32_t rgb) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (At(x, y) != rgb) return false;
    return true;
  }
  int Count(int x0, int y0, int x1, int y1, uint32_t rgb) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += At(x, y) == rgb;
    return n;
  }
};

TEST_F(FacePainting, AHeldKeyShowsThePressedPanelLessItsLastColumnAndRow) {
  Load();
  Paint('7', u"", 1);
  EXPECT_TRUE(Area(2, 2, 11, 11, Pressed));
  EXPECT_TRUE(Area(11, 2, 12, 12, Normal));  // the region's last column
  EXPECT_TRUE(Area(2, 11, 12, 12, Normal));  // and last row
  EXPECT_TRUE(Area(14, 2, 24, 12, Normal));
  Paint('7', u"", 0);  // the stylus moved off the key
  EXPECT_TRUE(Area(0, 0, P, 12, Normal));
  Paint('x', u"", 1);  // no key of the table
  EXPECT_TRUE(Area(0, 0, P, 12, Normal));
}

TEST_F(FacePainting, TheCommaPictureStandsOnThePointKey) {
  Load();
  skin.separator = u',';
  Paint(0, u"", 0);
  EXPECT_TRUE(Area(14, 2, 23, 11, CommaNormal));
  EXPECT_TRUE(Area(23, 2, 24, 12, Normal));
  Paint('.', u"", 1);
  EXPECT_TRUE(Area(14, 2, 23, 11, CommaPressed));

  skin.separator = u'.';
  Paint(0, u"", 0);
  EXPECT_TRUE(Area(14, 2, 24, 12, Normal));
  Paint('.', u"", 1);
  EXPECT_TRUE(Area(14, 2, 23, 11, Pressed));
}

TEST_F(FacePainting, TheMemoryIndicatorShowsOnTheSetMemoryKey) {
  Load();
  skin.memoryShown = 1;
  Paint(0, u"", 0);
  EXPECT_TRUE(Area(26, 2, 35, 11, Indicator));
  EXPECT_TRUE(Area(35, 2, 36, 12, Normal));
  Paint('n', u"", 1);  // held: the pressed key over the indicator
  EXPECT_TRUE(Area(26, 2, 35, 11, Pressed));
  skin.memoryShown = 0;
  Paint(0, u"", 0);
  EXPECT_TRUE(Area(26, 2, 36, 12, Normal));
}

TEST_F(FacePainting, TheTextTakesThePressedPanelsLastPixelsColourInsideTheDisplay) {
  for (uint32_t color : {0xFFFFFFu, 0xFF0000u}) {
    Load(color);
    Paint(0, u"8888", 0);
    EXPECT_GT(Count(2, 14, 37, 28, color), 20) << std::hex << color;
    // Drawn inside the display only: right and bottom exclusive.
    EXPECT_EQ(Count(0, 0, P, 14, color) + Count(0, 28, P, H, color) + Count(37, 0, P, H, color), 0);
    ResetSkin();
  }
}

TEST_F(FacePainting, ALongTextIsClippedAtTheDisplaysLeftEdge) {
  Load();
  Paint(0, u"88888888888888888888", 0);
  EXPECT_GT(Count(2, 14, 37, 28, 0xFFFFFF), 20);
  EXPECT_EQ(Count(0, 14, 2, 28, 0xFFFFFF), 0);
}

TEST_F(FacePainting, WithoutAnImageNothingOfItIsRead) {
  Load();
  Paint(0, u"", 0);
  skin.ReleaseImage();
  skin.separator = u',';
  skin.memoryShown = 1;
  // Between a failed reload and the quit: no pressed key, comma or indicator, no
  // read of the released image; the buffer keeps what it showed.
  Paint('7', u"123", 1);
  EXPECT_TRUE(Area(0, 0, P, 12, Normal));
}

// PaintWindow on a real window: message texts in place of the error codes, other
// texts fitted, the face copied to the screen.
class PaintWindowTest : public FacePainting {
 protected:
  // The window paints the face of the test that made it, as the shell's does.
  static inline PaintWindowTest* painting = nullptr;
  static LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_PAINT && painting) {
      PaintWindowTest& t = *painting;
      FaceState state{0, 0, FaceDisplayText(t.engine, t.messages, t.skin), t.skin.separator,
                      t.engine.IsMemoryHeld() ? 1 : 0};
      PaintWindow(w, t.skin, state);
      return 0;
    }
    return DefWindowProcW(w, m, wp, lp);
  }
  void SetUp() override {
    painting = this;
    FacePainting::SetUp();
    Load();
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = u"FACE";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, u"FACE", u"Face", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    messages.error = u"Oops";
    messages.bigNumberError = u"Too big";
    messages.undefined = u"Nope";
    engine.ClearKey();
    engine.decimalSeparator = u'.';
  }
  void TearDown() override {
    engine.ClearKey();
    messages = MessageTexts{};
    DestroyWindow(window_);
    FacePainting::TearDown();
    painting = nullptr;
  }
  // The display area as the screen shows it after a repaint.
  std::vector<uint32_t> Shown() {
    InvalidateRect(window_, nullptr, FALSE);
    UpdateWindow(window_);
    DevicePump();
    RECT w{};
    GetWindowRect(window_, &w);
    int width = 0, height = 0;
    std::vector<uint32_t> screen = DeviceScreen(&width, &height);
    std::vector<uint32_t> area;
    for (int y = 14; y < 28; ++y)
      for (int x = 2; x < 37; ++x) area.push_back(screen[size_t(w.top + y) * width + w.left + x]);
    return area;
  }
  // The display area as PaintFace draws the text.
  std::vector<uint32_t> Drawn(const Text& text) {
    Paint(0, text, 0);
    std::vector<uint32_t> area;
    for (int y = 14; y < 28; ++y)
      for (int x = 2; x < 37; ++x) area.push_back(At(x, y) & 0xFFFFFF);
    return area;
  }
  void ShowError(const char16_t* code) {
    engine.displayText = code;
    engine.inError = 1;
  }
  HWND window_ = nullptr;
};

TEST_F(PaintWindowTest, ErrorCodesShowAsMessageTexts) {
  const struct {
    const char16_t* code;
    const char16_t* shown;
  } cases[] = {{u"Error", u"Oops"}, {u"BigNumberError", u"Too big"}, {u"Undefined", u"Nope"}};
  for (const auto& c : cases) {
    ShowError(c.code);
    EXPECT_EQ(FaceDisplayText(engine, messages, skin), c.shown);
    EXPECT_EQ(Shown(), Drawn(c.shown));
  }
}

TEST_F(PaintWindowTest, OnlyTheWordAndOneCharacterIsAnErrorCode) {
  ShowError(u"Errorx");  // prepared "Errorx.": the word with two more characters
  EXPECT_EQ(FaceDisplayText(engine, messages, skin), FitToDisplay(skin, u"Errorx."));
  messages.error = u"A message far too long for this little display";
  ShowError(u"Error");
  EXPECT_EQ(FaceDisplayText(engine, messages, skin), messages.error);  // never shortened
}

TEST_F(PaintWindowTest, NumbersAreFittedAndTheMemoryFlagRead) {
  engine.displayText = u"123456789";
  engine.entering = 1;
  Text shown = FaceDisplayText(engine, messages, skin);
  EXPECT_EQ(shown, FitToDisplay(skin, u"123456789."));
  EXPECT_LT(shown.size(), 10u);  // 35 pixels hold fewer than ten bold digits
  EXPECT_EQ(Shown(), Drawn(shown));

  engine.memoryHeld = 1;
  engine.memoryValue = 2;
  Shown();
  EXPECT_EQ(skin.memoryShown, 1);
}

}  // namespace

namespace {

// The outlines a skin author sees: each key's region less its last column and row,
// in the key's colour, over the face where the main window shows it.
TEST_F(FacePainting, KeyOutlinesFrameWhatEachKeyActsOn) {
  Load();
  Paint(0, u"", 0);
  PaintKeyOverlay(back.dc, skin, nullptr);  // no main window: the face at the origin
  EXPECT_EQ(At(2, 2), ColorOf('7'));
  EXPECT_EQ(At(10, 10), ColorOf('7'));
  EXPECT_EQ(At(5, 5), Normal);
  EXPECT_EQ(At(11, 11), Normal);

  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"CALC";
  RegisterClassW(&wc);
  HWND main = CreateWindowExW(0, u"CALC", u"Calculator", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(main, nullptr);
  RECT w{};
  GetWindowRect(main, &w);
  ASSERT_GT(w.top, 0);
  Paint(0, u"", 0);
  PaintKeyOverlay(back.dc, skin, main);
  EXPECT_EQ(At(2, w.top + 2), ColorOf('7'));
  EXPECT_EQ(At(2, 2), Normal);
  DestroyWindow(main);
}

TEST_F(FacePainting, KeyOutlinesCarryTheirCodeWhereItFits) {
  Load();
  Paint(0, u"", 0);
  PaintKeyOverlay(back.dc, skin, nullptr);
  // The display region holds its label 'e' in white; the 7, ten pixels square, is
  // too small for one and shows the face inside its outline.
  EXPECT_GT(Count(3, 15, 37, 28, 0xFFFFFF), 5);
  EXPECT_TRUE(Area(3, 3, 10, 10, Normal));
}

}  // namespace
