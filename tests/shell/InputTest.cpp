// Key presses from the stylus, the keyboard and the Edit menu, through the real
// window messages of a headless device.
#include <algorithm>
#include <cstring>
#include <vector>

#include "AppFixture.h"
#include "platform/Gdi.h"
#include "platform/Registry.h"
#include "shell/HoldTooltip.h"
#include "tests/skin/SkinFixture.h"

namespace {

double StoredCurrentValue() {
  HKEY key = nullptr;
  double value = -1;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"\\Software\\Tarnwell\\Vexo Calculator", 0, 0, &key) !=
      ERROR_SUCCESS)
    return value;
  DWORD type = 0, size = sizeof value;
  RegQueryValueExW(key, u"Cur", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return value;
}

// The pixels of the composed screen in the hint box's pale yellow.
size_t HintPixelsOnScreen() {
  int width = 0, height = 0;
  std::vector<uint32_t> screen = DeviceScreen(&width, &height);
  return size_t(std::count(screen.begin(), screen.end(), 0xFFFFE1u));
}

}  // namespace

using InputTest = AppFixture;

TEST_F(InputTest, TapRunsTheKeyOnRelease) {
  Start();
  EXPECT_EQ(Run("down 7\ndisplay\n"), "0.\n");
  EXPECT_EQ(PressedKey, '7');
  EXPECT_EQ(Run("up\ndisplay\n"), "7.\n");
  EXPECT_EQ(PressedKey, 0);
}

TEST_F(InputTest, SlidingOffCancelsAndSlidingBackResumes) {
  Start();
  RECT seven{};
  ASSERT_TRUE(TheSkin.KeyRect('7', &seven));
  std::string outside = std::to_string(seven.right + 40) + " " + std::to_string(seven.bottom + 40);
  std::string inside = std::to_string(seven.left + 1) + " " + std::to_string(seven.top + 1);
  EXPECT_EQ(Run("down 7\nmove " + outside + "\nup\ndisplay\nbeeps\n"), "0.\n0\n");
  EXPECT_EQ(Run("down 7\nmove " + outside + "\nmove " + inside + "\nup\ndisplay\n"), "7.\n");
}

TEST_F(InputTest, ErrorLetsOnlyTheClearKeyThroughAndSavesNothing) {
  Start();
  Run("type 4s\n");
  EXPECT_EQ(StoredCurrentValue(), -4.0);
  EXPECT_EQ(Run("type q\ndisplay\n"), "Undefined.\n");
  EXPECT_EQ(Run("type 5+\ndisplay\nbeeps\n"), "Undefined.\n2\n");
  EXPECT_EQ(StoredCurrentValue(), -4.0);  // the last state before the error
  EXPECT_EQ(Run("type C\ndisplay\n"), "0.\n");
  EXPECT_EQ(StoredCurrentValue(), 0.0);
}

TEST_F(InputTest, TypedCharactersAboveLatin1AreNotCutToTheirLowEightBits) {
  Start();
  // U+0137 ends in 0x37, the code of the key 7, and types nothing; the
  // Arabic-Indic seven (U+0667) types the 7.
  EXPECT_EQ(Run("type \xC4\xB7\ndisplay\n"), "0.\n");
  EXPECT_EQ(Run("type \xD9\xA7\ndisplay\n"), "7.\n");
}

TEST_F(InputTest, TypedKeyIsHeldForAHundredMilliseconds) {
  Start();
  uint64_t before = DeviceClockMs();
  Run("type 7\n");
  EXPECT_GE(DeviceClockMs() - before, 100u);
}

TEST_F(InputTest, ABurstOfTypedKeysRunsInOrderAndOnlyItsLastKeyIsHeld) {
  Start();
  const uint64_t before = DeviceClockMs();
  for (char16_t c : std::u16string(u"91-23=")) InputChar(c);
  DevicePump();
  EXPECT_EQ(Display(), "68.\n");
  EXPECT_EQ(DeviceClockMs() - before, 100u) << "only the burst's last key is held";
}

TEST_F(InputTest, AcceleratorsCtrlAIsNothingCtrlQQuits) {
  Start();
  Run("type 12\n");
  InputKeyDown('A', true);
  EXPECT_EQ(Display(), "12.\n");
  int status = -1;
  EXPECT_EQ(Run("quit\ndisplay\n", &status), "");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(MainWindow(), nullptr);
}

TEST_F(InputTest, SeparatorChangeShowsOnThePointKeyAtOnce) {
  Start();
  RECT point{}, comma{};
  ASSERT_TRUE(TheSkin.KeyRect('.', &point));
  ASSERT_TRUE(TheSkin.KeyRect(',', &comma));
  // The point key's place on the screen, and the pictures the face may show there.
  auto screenKey = [&] {
    int w = 0, h = 0;
    std::vector<uint32_t> screen = DeviceScreen(&w, &h);
    RECT origin{};  // the face's origin is the main window's top-left corner
    GetWindowRect(MainWindow(), &origin);
    std::vector<uint32_t> key;
    for (LONG y = point.top; y < point.bottom; ++y)
      for (LONG x = point.left; x < point.right; ++x)
        key.push_back(screen[size_t(origin.top + y) * w + size_t(origin.left + x)] & 0xFFFFFF);
    return key;
  };
  auto facePicture = [&](LONG left, LONG top) {
    std::vector<uint32_t> key;
    for (LONG y = 0; y < point.bottom - point.top; ++y)
      for (LONG x = 0; x < point.right - point.left; ++x) {
        const BYTE* p =
            TheSkin.Image().pixels + (top + y) * TheSkin.Image().stride + (left + x) * 3;
        key.push_back(uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
      }
    return key;
  };
  Run("separator .\n");
  ASSERT_EQ(screenKey(), facePicture(point.left, point.top));
  Run("separator ,\n");
  EXPECT_EQ(screenKey(), facePicture(comma.left, comma.top));
  Run("separator .\n");
  EXPECT_EQ(screenKey(), facePicture(point.left, point.top));
}

// A key's press and release repaint only the parts of the face they change; what
// the screen then shows is the whole face as the skin composes it for that state.
TEST_F(InputTest, AKeysPartialRepaintsShowTheWholeFaceOfItsState) {
  struct Case {
    const char* before;  // script lines that set up the state
    const char* key;     // pressed with the stylus, then released
  };
  const Case cases[] = {
      {"", "7"},
      {"type 12+3\n", "="},
      {"type 123456789012345\n", "b"},  // a number fitted to the display
      {"separator ,\ntype 1\n", "."},   // the comma picture, held
      {"type 5m\n", "n"},               // the memory indicator under the held key
      {"type 5m\n", "l"},               // the indicator goes
      {"type 4sq\n", "c"},              // an error message cleared
      {"type 4sq\n", "5"},              // a key refused in an error
  };
  for (const Case& c : cases) {
    Start();
    Run(c.before);
    for (const std::string& step : {std::string("down ") + c.key, std::string("up")}) {
      Run(step + "\n");
      EXPECT_EQ(ShownFace(), ComposedFace()) << c.before << step;
    }
    Stop();
  }
}

// The comma key's code runs the point's command, and the face then shows the
// point key: the comma's own picture, where a skin shows it, must come up too.
TEST_F(InputTest, TheCommaComesUpWhereTheSkinShowsIt) {
  const char* const presses[] = {"type ,", "tap ,", "separator ,\ntype ,"};
  DeviceConfig config = Config();
  config.width = 480;
  config.height = 800;
  for (const char* press : presses) {
    ASSERT_TRUE(Start(config));
    RECT comma{};
    TheSkin.KeyRect(',', &comma);
    ASSERT_LT(comma.top, FaceRows()) << "the comma picture lies out of sight";
    Run(std::string(press) + "\n");
    EXPECT_EQ(StalePixels(), 0) << press;
    Stop();
  }
}

// A memory indicator picture larger than the memory key it is drawn on: the face
// shows all of it while the memory holds a value, and none of it once cleared.
TEST_F(InputTest, AMemoryIndicatorLargerThanItsKeyShowsAndGoesWhole) {
  constexpr int P = 240, H = 200;
  Picture skin(3 * P, H, 0x204060);
  skin.Fill(P, 0, 2 * P - 1, H - 1, 0xE0C080);  // the pressed face
  skin.Fill(2 * P, 0, 3 * P - 1, H - 1, 0);     // the key map
  skin.Fill(2 * P + 10, 10, 2 * P + 229, 49, ColorOf('e'));
  skin.Fill(2 * P + 10, 60, 2 * P + 49, 99, ColorOf('n'));
  skin.Fill(2 * P + 60, 110, 2 * P + 189, 189, ColorOf('m'));  // 130 x 80, 'n' is 40 x 40
  const std::filesystem::path windows = std::filesystem::path(TempDir()) / "user/Windows";
  std::filesystem::create_directories(windows);
  std::ofstream(windows / "VexoCalc_P.gif", std::ios::binary) << skin.Bmp();
  DeviceConfig config = Config();
  config.userRoot = (std::filesystem::path(TempDir()) / "user").string();
  ASSERT_TRUE(Start(config));

  for (const char* keys : {"5m", "l", "5M", "L"}) {
    Run(std::string("type ") + keys + "\n");
    EXPECT_EQ(StalePixels(), 0) << keys;
  }
}

TEST_F(InputTest, SeparatorChangeReachesDisplayAndCopy) {
  Start();
  EXPECT_EQ(Run("type 1.5\nseparator ,\ndisplay\ncopy\n"), "1,5\n1,5\n");
  EXPECT_EQ(Run("separator .\ndisplay\n"), "1.5\n");
}

TEST_F(InputTest, StateSurvivesARestart) {
  DeviceConfig config = Config();
  config.registryFile = TempDir() + "/registry.sqlite3";
  ASSERT_TRUE(Start(config));
  Run("type 3m12.\n");
  Stop();
  ASSERT_TRUE(Start(config));
  EXPECT_EQ(Run("display\nmemory\ntype 5\ndisplay\n"), "12.\n1\n12.5\n");
}

using TooltipTest = AppFixture;

TEST_F(TooltipTest, TypedHintKeysShowNoHint) {
  Start();
  EXPECT_EQ(Run("type b\nwait 400\ntooltip\n"), "\n");
}

TEST_F(TooltipTest, ShortTapShowsNoHint) {
  Start();
  EXPECT_EQ(Run("hold b 200\ntooltip\n"), "\n");
  EXPECT_EQ(Tooltip.Window(), nullptr);
}

TEST_F(TooltipTest, ASecondPressWithoutAReleaseLeavesNoBoxBehind) {
  Start();
  EXPECT_EQ(HintPixelsOnScreen(), 0u);
  EXPECT_EQ(Run("down b\ndown b\nwait 700\ntooltip\n"), "Backspace\n");
  EXPECT_GT(HintPixelsOnScreen(), 0u);
  EXPECT_EQ(Run("up\nwait 700\ntooltip\n"), "\n");
  EXPECT_EQ(HintPixelsOnScreen(), 0u);
}

struct HintCase {
  int dpi;
  int width, height;
  int above;   // box top above the contact point
  int margin;  // added to the text's width and height
  int shift;   // the top bar part's extra height
};

class HintPlacementTest : public AppFixture, public ::testing::WithParamInterface<HintCase> {};

TEST_P(HintPlacementTest, HoldingBackspaceShowsItsHintAboveTheStylus) {
  const HintCase& c = GetParam();
  DeviceConfig config = Config();
  config.width = c.width;
  config.height = c.height;
  config.dpi = c.dpi;
  ASSERT_TRUE(Start(config));
  RECT key{};
  ASSERT_TRUE(TheSkin.KeyRect('b', &key));
  POINT contact{(key.left + key.right) / 2, (key.top + key.bottom) / 2};
  EXPECT_EQ(Run("down b\nwait 300\ntooltip\n"), "Backspace\n");
  ASSERT_NE(Tooltip.Window(), nullptr);
  ASSERT_NE(Tooltip.TopBarPart(), nullptr);

  RECT main{}, box{}, topPart{};
  GetWindowRect(MainWindow(), &main);
  GetWindowRect(Tooltip.Window(), &box);
  GetWindowRect(Tooltip.TopBarPart(), &topPart);
  SIZE text = Tooltip.TextSize();
  EXPECT_EQ(box.top, main.top + contact.y - c.above);
  EXPECT_EQ(box.right - box.left, text.cx + c.margin);
  EXPECT_EQ(box.bottom - box.top, text.cy + c.margin);
  if (contact.x <= c.width / 2)
    EXPECT_EQ(box.left, main.left);
  else
    EXPECT_EQ(box.right, c.width - c.dpi / 96);
  // Both parts cover the same place on the screen; the top bar's reaches higher up.
  EXPECT_EQ(topPart.top, box.top);
  EXPECT_EQ(topPart.bottom - topPart.top, box.bottom - box.top + c.shift);

  Run("up\n");
  EXPECT_EQ(Tooltip.Window(), nullptr);
  EXPECT_EQ(Run("tooltip\n"), "\n");
}

INSTANTIATE_TEST_SUITE_P(Dpi, HintPlacementTest,
                         ::testing::Values(HintCase{96, 240, 320, 25, 4, 26},
                                           HintCase{192, 480, 640, 50, 8, 52}));

TEST(ScaleToDpiTest, RoundsHalvesUp) {
  static_assert(ScaleToDpi(25, 96) == 25);
  static_assert(ScaleToDpi(25, 192) == 50);
  static_assert(ScaleToDpi(1, 192) == 2);
  static_assert(ScaleToDpi(26, 131) == 35);
  SUCCEED();
}
