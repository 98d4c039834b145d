// The bundled skins, the standard set and the high-contrast one: each one loads
// for its screen, holds every key once, fits twelve bold digits and every message of
// every sample language in its display, and keeps its comma and indicator pictures
// out of the stylus's reach. The high-contrast faces are measured by their pixels:
// contrast of legends and display text, legend size, a pressed look set apart.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "localization/MessageTexts.h"
#include "platform/Utf8.h"
#include "settings/RegistryKey.h"
#include "shell/ProgramResources.h"
#include "skin/SkinCheck.h"
#include "SkinFixture.h"

namespace {

const std::filesystem::path Data = std::filesystem::path(VEXOCALC_SOURCE_DIR) / "data";
const std::filesystem::path Bundled = Data / "device";

const struct {
  int cx, cy;
} Screens[] = {{240, 320}, {320, 240}, {240, 240}, {480, 640}, {640, 480}, {480, 480}};

// The SkinFolder of each bundled set.
const char16_t* const StandardSet = u"\\Windows";
const char16_t* const HighContrastSet = u"\\Windows\\HighContrast";

struct Shipped {
  const char16_t* set;
  int cx, cy;
  std::string Name() const {
    return ToUtf8(set) + " " + std::to_string(cx) + "x" + std::to_string(cy);
  }
};

// Every screen of the sets given.
std::vector<Shipped> SkinsOf(std::initializer_list<const char16_t*> sets) {
  std::vector<Shipped> skins;
  for (const char16_t* set : sets)
    for (auto [cx, cy] : Screens) skins.push_back({set, cx, cy});
  return skins;
}

// English, then the sample dictionaries, as device paths under the data folder.
const char16_t* const Languages[] = {
    nullptr,
    u"\\dictionaries\\Calculator_eng.de.txt",
    u"\\dictionaries\\Calculator_eng.fr.txt",
    u"\\dictionaries\\Calculator_eng.es.txt",
    u"\\dictionaries\\Calculator_eng.nl.txt",
    u"\\dictionaries\\Calculator_eng.ja.txt",
    u"\\dictionaries\\Calculator_eng.ar.txt",
};

class ShippedSkins : public SkinDevice {
 protected:
  void StartBundled(int width, int height, const char16_t* skinFolder) {
    ResetSkin();
    DeviceStop();
    DeviceConfig config;
    config.width = width;
    config.height = height;
    config.bundledRoot = Bundled.string();
    // The sample dictionaries are read from the data folder itself.
    config.userRoot = Data.string();
    ASSERT_TRUE(DeviceStart(config));
    DeviceSetResources(ProgramResources());
    RegistryKey key(HKEY_CURRENT_USER, SettingsKeyPath, TRUE, TRUE);
    ASSERT_TRUE(key.WriteString(u"SkinFolder", skinFolder));
  }

  // The three messages as the program fills them with the language's dictionary.
  static std::vector<Text> MessagesOf(const char16_t* dictionaryPath) {
    Dictionary dictionary;
    if (dictionaryPath) {
      EXPECT_TRUE(dictionary.Load(dictionaryPath)) << ToUtf8(dictionaryPath);
    }
    MessageTexts texts;
    texts.Fill(dictionary, dictionaryPath ? TRUE : FALSE);
    EXPECT_NE(texts.bigNumberError, u"");
    return {texts.bigNumberError, texts.error, texts.undefined};
  }
};

RECT Size(const RECT& r) { return RECT{0, 0, r.right - r.left, r.bottom - r.top}; }

TEST_F(ShippedSkins, EachLoadsForItsScreenAndPassesTheCheck) {
  for (const Shipped& shipped : SkinsOf({StandardSet, HighContrastSet})) {
    SCOPED_TRACE(shipped.Name());
    auto [set, cx, cy] = shipped;
    StartBundled(cx, cy, set);
    ASSERT_TRUE(LoadSkin(skin));
    SkinCheckResult r = CheckSkin(skin, KeyMapOfFile());
    EXPECT_TRUE(r.AllPresent());
    EXPECT_TRUE(r.DigitsFit()) << r.probeWidth << " > " << r.displayWidth;
    EXPECT_TRUE(r.strayColors.empty());
    EXPECT_TRUE(r.overlaps.empty());

    // As wide as the screen, and as high as the window's client area at least.
    const int client = cy - 2 * DeviceBarHeight();
    EXPECT_EQ(r.panelWidth, cx);
    EXPECT_GE(r.height, client);
    RECT rect[KeyCount];
    for (int i = 0; i < KeyCount; ++i) skin.KeyRect(char(ColorKeyTable[i].code), &rect[i]);
    auto at = [&](char code) { return rect[ColorEntryOf(code)]; };
    for (int i = 0; i < KeyCount; ++i) {
      const char code = char(ColorKeyTable[i].code);
      if (code == ',' || code == 'm') {
        EXPECT_GE(rect[i].top, client) << code << " can be tapped";
      } else {
        EXPECT_LE(rect[i].bottom, client) << code << " lies below the client area";
      }
    }
    EXPECT_EQ(Size(at(',')).right, Size(at('.')).right);
    EXPECT_EQ(Size(at(',')).bottom, Size(at('.')).bottom);
    EXPECT_EQ(Size(at('m')).right, Size(at('n')).right);
    EXPECT_EQ(Size(at('m')).bottom, Size(at('n')).bottom);

    // Light text on the dark display: far apart in brightness.
    const int text = GetRValue(r.textColor) + GetGValue(r.textColor) + GetBValue(r.textColor);
    EXPECT_GT(text, 3 * 200);
  }
}

TEST_F(ShippedSkins, EveryMessageOfEverySampleLanguageShowsWhole) {
  for (const Shipped& shipped : SkinsOf({StandardSet, HighContrastSet})) {
    SCOPED_TRACE(shipped.Name());
    auto [set, cx, cy] = shipped;
    StartBundled(cx, cy, set);
    ASSERT_TRUE(LoadSkin(skin));
    MakeCanvas();
    RECT d{};
    skin.KeyRect('e', &d);
    // The face without text, to tell the text's pixels from the display's own.
    skin.PaintFace(back.dc, 0, u"", 0);
    std::vector<COLORREF> blank;
    for (LONG y = d.top; y < d.bottom; ++y)
      for (LONG x = d.left; x < d.right; ++x) blank.push_back(GetPixel(back.dc, x, y));
    auto inkColumns = [&](const Text& text, int* leftInk) {
      skin.PaintFace(back.dc, 0, text, 0);
      int ink = 0;
      *leftInk = 0;
      size_t i = 0;
      for (LONG y = d.top; y < d.bottom; ++y)
        for (LONG x = d.left; x < d.right; ++x, ++i)
          if (GetPixel(back.dc, x, y) != blank[i]) {
            ++ink;
            if (x < d.left + MessageSpare) ++*leftInk;
          }
      return ink;
    };

    for (const char16_t* language : Languages) {
      SCOPED_TRACE(language ? ToUtf8(language) : "English");
      const std::vector<Text> messages = MessagesOf(language);
      SkinCheckResult r = CheckSkin(skin, KeyMapOfFile(), messages);
      EXPECT_TRUE(r.MessagesFit());
      EXPECT_TRUE(r.NumberFits()) << ToUtf8(r.number.text);
      for (const Text& message : messages) {
        int leftInk = 0;
        EXPECT_GT(inkColumns(message, &leftInk), 0) << ToUtf8(message);
        EXPECT_EQ(leftInk, 0) << ToUtf8(message) << " reaches the display's first columns";
      }
    }
    for (const Text number : {u"-1.23456789e-100", u"-123456789.12", u"888888888888"}) {
      const Text fitted = FitToDisplay(skin, number);
      int leftInk = 0;
      EXPECT_GT(inkColumns(fitted, &leftInk), 0);
      EXPECT_EQ(leftInk, 0) << ToUtf8(fitted);
      EXPECT_GT(fitted.size(), 8u) << ToUtf8(fitted) << ": the digits are too large";
    }
  }
}

// Relative luminance and contrast ratio as the accessibility guidelines (WCAG 2)
// define them.
double Luminance(uint32_t rgb) {
  auto linear = [](uint32_t channel) {
    double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(rgb >> 16 & 0xFF) + 0.7152 * linear(rgb >> 8 & 0xFF) +
         0.0722 * linear(rgb & 0xFF);
}

double Contrast(uint32_t a, uint32_t b) {
  double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

uint32_t ImagePixel(const Skin& skin, int x, int y) {
  const BYTE* p = skin.Image().pixels + size_t(y) * skin.Image().stride + size_t(x) * 3;
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

template <typename Pixels>
uint32_t MostFrequent(const Pixels& pixels) {
  std::map<uint32_t, int> counts;
  for (uint32_t p : pixels) ++counts[p];
  return std::max_element(counts.begin(), counts.end(),
                          [](auto& a, auto& b) { return a.second < b.second; })
      ->first;
}

// A key's picture in one panel, over the rectangle it acts on: the key's own colour
// (its most frequent) and its legend. The legend is what stands apart from the key's
// colour in shapes clear of the picture's edge band, where the gap around the key
// and its outline lie.
struct KeyPicture {
  uint32_t key = 0, legend = 0;
  int legendHeight = 0;  // rows from the legend's top to its bottom
};

KeyPicture MeasureKey(const Skin& skin, int panel, const RECT& r, int band) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  std::vector<uint32_t> pixels;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      pixels.push_back(ImagePixel(skin, panel * skin.PanelWidth() + x, y));
  KeyPicture picture;
  picture.key = MostFrequent(pixels);
  std::vector<int> shape(pixels.size(), -1);  // the ink's shapes, 8-connected
  std::vector<bool> atEdge;
  for (size_t start = 0; start < pixels.size(); ++start) {
    if (shape[start] >= 0 || Contrast(pixels[start], picture.key) < 1.5) continue;
    const int id = int(atEdge.size());
    atEdge.push_back(false);
    std::vector<size_t> todo{start};
    shape[start] = id;
    while (!todo.empty()) {
      const int x = int(todo.back() % w), y = int(todo.back() / w);
      todo.pop_back();
      if (std::min({x, y, w - 1 - x, h - 1 - y}) < band) atEdge[size_t(id)] = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const size_t n = size_t(ny) * w + nx;
          if (shape[n] < 0 && Contrast(pixels[n], picture.key) >= 1.5) {
            shape[n] = id;
            todo.push_back(n);
          }
        }
    }
  }
  std::vector<uint32_t> legend;
  int top = h, bottom = -1;
  for (size_t i = 0; i < pixels.size(); ++i)
    if (shape[i] >= 0 && !atEdge[size_t(shape[i])]) {
      legend.push_back(pixels[i]);
      top = std::min(top, int(i / w));
      bottom = std::max(bottom, int(i / w));
    }
  if (!legend.empty()) {
    picture.legend = MostFrequent(legend);
    picture.legendHeight = bottom - top + 1;
  }
  return picture;
}

TEST_F(ShippedSkins, HighContrastFacesAreLegibleAndTheirPressedLookStandsApart) {
  constexpr double MinContrast = 7;
  constexpr int CapHeight = 16;  // at the standard resolution
  for (const Shipped& shipped : SkinsOf({HighContrastSet})) {
    SCOPED_TRACE(shipped.Name());
    StartBundled(shipped.cx, shipped.cy, shipped.set);
    ASSERT_TRUE(LoadSkin(skin));
    const int scale = shipped.cx == 480 || shipped.cy == 480 ? 2 : 1;
    const int P = skin.PanelWidth(), H = skin.Image().height;
    std::vector<uint32_t> normalFace;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < P; ++x) normalFace.push_back(ImagePixel(skin, x, y));
    EXPECT_EQ(MostFrequent(normalFace), 0x000000u) << "the face is black";

    for (const ColorKeyEntry& entry : ColorKeyTable) {
      const char code = char(entry.code);
      if (code == 'e') continue;
      SCOPED_TRACE(std::string("key ") + code);
      RECT r{};
      skin.KeyRect(code, &r);
      ASSERT_LT(r.left, r.right);
      if (code == 'm') {
        // The lit MS key, from the pressed face, is plainly unlike the unlit one: over
        // a third of its pixels turn from dark to light or back (the gap around it and
        // its frame stay as they are).
        RECT n{};
        skin.KeyRect('n', &n);
        int turned = 0, all = 0;
        for (int y = 0; y < r.bottom - r.top; ++y)
          for (int x = 0; x < r.right - r.left; ++x, ++all)
            turned += std::abs(Luminance(ImagePixel(skin, P + r.left + x, r.top + y)) -
                               Luminance(ImagePixel(skin, n.left + x, n.top + y))) > 0.5;
        EXPECT_GT(turned, all / 3);
        continue;
      }
      KeyPicture normal = MeasureKey(skin, 0, r, 3 * scale);
      KeyPicture pressed = MeasureKey(skin, 1, r, 3 * scale);
      EXPECT_EQ(normal.legend, 0xFFFFFFu) << "a white legend";
      EXPECT_GE(Contrast(normal.key, normal.legend), MinContrast);
      EXPECT_GE(Contrast(pressed.key, pressed.legend), MinContrast);
      EXPECT_GE(Contrast(normal.key, pressed.key), MinContrast) << "the pressed look stands apart";
      if (std::string("0123456789clrpni").find(code) != std::string::npos) {
        EXPECT_GE(normal.legendHeight, CapHeight * scale) << "digits and capitals";
        EXPECT_GE(pressed.legendHeight, CapHeight * scale) << "digits and capitals";
      }
    }

    RECT d{};
    skin.KeyRect('e', &d);
    std::vector<uint32_t> display;
    for (int y = d.top; y < d.bottom; ++y)
      for (int x = d.left; x < d.right; ++x) display.push_back(ImagePixel(skin, x, y));
    const uint32_t text = ImagePixel(skin, 2 * P - 1, H - 1);
    EXPECT_GE(Contrast(MostFrequent(display), text), MinContrast) << "display text";
  }
}

TEST_F(ShippedSkins, TheFallbackLauncherIsAnExecutableScript) {
  std::filesystem::path launcher = Bundled / "Windows/calc.exe";
  struct stat info {};
  ASSERT_EQ(stat(launcher.c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IXUSR);
  EXPECT_TRUE(info.st_mode & S_IXOTH);
}

}  // namespace
