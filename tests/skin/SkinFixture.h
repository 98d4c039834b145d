// A headless device with its own temporary device root and an in-memory registry,
// synthetic skin pictures written as files into that root, and the skin and the
// objects the shell would hand it, owned by each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/CalcEngine.h"
#include "localization/Dictionary.h"
#include "localization/MessageTexts.h"
#include "platform/Device.h"
#include "platform/Gdi.h"
#include "shell/ProgramResources.h"
#include "skin/Skin.h"
#include "support/TempFolder.h"

inline uint32_t ColorOf(char code) {
  const ColorKeyEntry& e = ColorKeyTable[ColorEntryOf(code)];
  return uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
}

// A picture of 0xRRGGBB pixels; coordinates of Fill are inclusive, as key regions are.
struct Picture {
  int width, height;
  std::vector<uint32_t> pixels;
  Picture(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  void Fill(int x0, int y0, int x1, int y1, uint32_t rgb) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) pixels[size_t(y) * width + x] = rgb;
  }
  // A 24-bit BMP file; the image loader tells the format by these bytes, whatever
  // the file's name says.
  std::string Bmp() const {
    const int stride = (width * 3 + 3) / 4 * 4;
    const uint32_t size = 54 + uint32_t(stride) * height;
    std::string b(size, '\0');
    auto put32 = [&b](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put32(2, size), put32(10, 54), put32(14, 40), put32(18, uint32_t(width)),
        put32(22, uint32_t(height));
    b[26] = 1, b[28] = 24;
    put32(34, uint32_t(stride) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        uint32_t p = pixels[size_t(height - 1 - y) * width + x];
        size_t at = 54 + size_t(y) * stride + size_t(x) * 3;
        b[at] = char(p), b[at + 1] = char(p >> 8), b[at + 2] = char(p >> 16);
      }
    return b;
  }
};

// The picture's columns [x0, x0 + w) as a 24-bit image.
inline void FillBitmap(SkinBitmap& image, const Picture& picture, int x0, int w) {
  ASSERT_TRUE(image.Create(w, picture.height));
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t p = picture.pixels[size_t(y) * picture.width + x0 + x];
      BYTE* at = image.pixels + size_t(y) * image.stride + size_t(x) * 3;
      at[0] = BYTE(p), at[1] = BYTE(p >> 8), at[2] = BYTE(p >> 16);
    }
}

// The picture as DecodeSkinFile gives a file of it.
inline void Decode(DecodedSkin& decoded, const Picture& picture) {
  const int p = picture.width / 3;
  FillBitmap(decoded.faces, picture, 0, 2 * p);
  FillBitmap(decoded.keyMap, picture, 2 * p, p);
}

// Puts the picture's pixels into a skin's image, as a decoded file would, with its
// key rectangles.
inline void SetImage(Skin& skin, const Picture& picture) {
  skin.ReleaseImage();  // no picture decoded before is kept to stand for a file
  DecodedSkin decoded;
  Decode(decoded, picture);
  skin.TakeImage(decoded, ImageFileStamp{});
}

class SkinDevice : public ::testing::Test {
 protected:
  SkinDevice() {
    std::filesystem::create_directories(UserRoot());
    std::filesystem::create_directories(root_.Path() / "bundled");
  }
  void SetUp() override { StartDevice(240, 320); }
  void TearDown() override {
    ResetSkin();
    if (started_) DeviceStop();
  }

  void StartDevice(int width, int height) {
    ResetSkin();
    if (started_) DeviceStop();
    DeviceConfig config;
    config.host = HostKind::Headless;
    config.width = width;
    config.height = height;
    config.userRoot = UserRoot().string();
    config.bundledRoot = (root_.Path() / "bundled").string();
    ASSERT_TRUE(DeviceStart(config));
    DeviceSetResources(ProgramResources());
    started_ = true;
  }

  std::filesystem::path UserRoot() const { return root_.Path() / "user"; }
  std::filesystem::path Root() const { return root_.Path(); }

  // Writes bytes to a file of the user's device root; `relative` uses '/'.
  void WriteFile(const std::string& relative, const std::string& bytes, bool executable = false) {
    std::filesystem::path path = UserRoot() / relative;
    std::filesystem::create_directories(path.parent_path());
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    if (executable)
      std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add);
  }

  // A screen-sized picture to compose the face in, as the main window's is.
  void MakeCanvas() {
    HDC screen = GetDC(nullptr);
    back.dc = CreateCompatibleDC(screen);
    back.bitmap = CreateCompatibleBitmap(screen, GetDeviceCaps(screen, HORZRES),
                                         GetDeviceCaps(screen, VERTRES));
    back.displaced = SelectObject(back.dc, back.bitmap);
    ReleaseDC(nullptr, screen);
  }
  // A pixel of the face as a paint with no key held shows it.
  COLORREF PaintedPixel(int x, int y) {
    if (!back.dc) MakeCanvas();
    skin.PaintFace(back.dc, 0, u"", 0);
    return GetPixel(back.dc, x, y);
  }

  // The key map panel of the skin file of the screen's shape, as the skin check
  // reads its colours.
  const SkinBitmap& KeyMapOfFile() {
    ImageFileStamp stamp;
    EXPECT_TRUE(DecodeSkinFile(SkinFilePath(), file, stamp));
    return file.keyMap;
  }

  // Releases what a load or a test made and puts the skin back to its start state.
  void ResetSkin() {
    if (back.dc) {
      SelectObject(back.dc, back.displaced);
      DeleteObject(back.bitmap);
      DeleteDC(back.dc);
    }
    file.faces.Release();
    file.keyMap.Release();
    skin.ReleaseImage();
    skin.BuildKeyRects();
    skin.displayFont = LOGFONTW{};
    skin.memoryShown = 0;
    skin.separator = 0;
    back = Canvas{};
  }

  // What the shell owns and hands to the skin: the skin, the engine and texts whose
  // display the face shows, the dictionary of the messages.
  Skin skin;
  // A skin file decoded, for what the skin does not keep of it.
  DecodedSkin file;
  // The picture a test composes the face in: a memory context and its bitmap.
  struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HBITMAP displaced = nullptr;
  } back{};
  CalcEngine engine;
  MessageTexts messages;
  Dictionary dictionary;

 private:
  TempFolder root_{"vexo-skin"};
  bool started_ = false;
};
