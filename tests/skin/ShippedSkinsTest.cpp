// The bundled skins: each one loads for its screen, holds every key once, fits
// twelve bold digits and every message of every sample language in its display,
// and keeps its comma and indicator pictures out of the stylus's reach.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "localization/MessageTexts.h"
#include "platform/Utf8.h"
#include "shell/ProgramResources.h"
#include "skin/SkinCheck.h"
#include "SkinFixture.h"

namespace {

const std::filesystem::path Data = std::filesystem::path(VEXOCALC_SOURCE_DIR) / "data";
const std::filesystem::path Bundled = Data / "device";

const struct {
  int cx, cy;
} Screens[] = {{240, 320}, {320, 240}, {240, 240}, {480, 640}, {640, 480}, {480, 480}};

// English, then the sample dictionaries, as device paths under the data folder.
const char16_t* const Languages[] = {
    nullptr,
    u"\\dictionaries\\Calculator_eng.de.txt",
    u"\\dictionaries\\Calculator_eng.fr.txt",
    u"\\dictionaries\\Calculator_eng.es.txt",
    u"\\dictionaries\\Calculator_eng.nl.txt",
};

class ShippedSkins : public SkinDevice {
 protected:
  void StartBundled(int width, int height) {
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
  for (auto [cx, cy] : Screens) {
    SCOPED_TRACE(std::to_string(cx) + "x" + std::to_string(cy));
    StartBundled(cx, cy);
    ASSERT_TRUE(LoadSkin(skin, face));
    SkinCheckResult r = CheckSkin(skin);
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
  for (auto [cx, cy] : Screens) {
    SCOPED_TRACE(std::to_string(cx) + "x" + std::to_string(cy));
    StartBundled(cx, cy);
    ASSERT_TRUE(LoadSkin(skin, face));
    MakeBackBuffer();
    RECT d{};
    skin.KeyRect('e', &d);
    // The face without text, to tell the text's pixels from the display's own.
    skin.PaintFace(back.dc, face, 0, u"", 0);
    std::vector<COLORREF> blank;
    for (LONG y = d.top; y < d.bottom; ++y)
      for (LONG x = d.left; x < d.right; ++x) blank.push_back(GetPixel(back.dc, x, y));
    auto inkColumns = [&](const Text& text, int* leftInk) {
      skin.PaintFace(back.dc, face, 0, text, 0);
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
      SkinCheckResult r = CheckSkin(skin, messages);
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

TEST_F(ShippedSkins, TheFallbackLauncherIsAnExecutableScript) {
  std::filesystem::path launcher = Bundled / "Windows/calc.exe";
  struct stat info {};
  ASSERT_EQ(stat(launcher.c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IXUSR);
  EXPECT_TRUE(info.st_mode & S_IXOTH);
}

}  // namespace
