// A calculator started in-process on a headless device, as the program starts it,
// with its own in-memory (or temporary) settings store; scripts drive it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ScriptRunner.h"
#include "engine/CalcEngine.h"
#include "localization/Dictionary.h"
#include "platform/Device.h"
#include "platform/Gdi.h"
#include "platform/Resources.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "shell/Application.h"
#include "shell/Globals.h"
#include "shell/KeyInput.h"
#include "shell/Startup.h"
#include "skin/Skin.h"
#include "support/TempFolder.h"

class AppFixture : public ::testing::Test {
 protected:
  void TearDown() override { Stop(); }

  // A private folder for this test (device root, registry file).
  std::string TempDir() { return tempDir_.Path().string(); }

  DeviceConfig Config() {
    DeviceConfig config;
    config.host = HostKind::Headless;
    config.bundledRoot = VEXOCALC_BINARY_DIR "/share/vexocalc/device";
    config.decimalSeparator = u".";
    return config;
  }

  // Starts the program's start-up on a fresh device; false when InitInstance ended it.
  bool Start(const DeviceConfig& config) {
    ResetProgramState();
    if (!StartDevice(config)) return false;
    started_ = true;
    return InitInstance(Instance, SW_SHOW) == 1;
  }
  void Start() { ASSERT_TRUE(Start(Config())); }

  void Stop() {
    if (started_) DeviceStop();
    started_ = false;
  }

  // Runs script lines and returns what they printed; the status in *status.
  std::string Run(const std::string& script, int* status = nullptr) {
    std::istringstream in(script);
    std::ostringstream out, err;
    int code = RunScript(TheCalculator(), in, out, err);
    if (status) *status = code;
    lastError_ = err.str();
    return out.str();
  }
  std::string Display() { return Run("display\n"); }
  const std::string& LastError() const { return lastError_; }

  // The face as the screen shows it, and as PaintFace composes it whole for the
  // state of now, rows top first, as far as the window shows it (the menu bar
  // covers its foot). Partial repaints are right when the two are equal.
  static std::vector<COLORREF> ShownFace() {
    RECT window{};
    GetWindowRect(MainWindow(), &window);
    std::vector<COLORREF> face;
    int w = 0, h = 0;
    std::vector<uint32_t> screen = DeviceScreen(&w, &h);
    for (int y = 0; y < FaceRows(); ++y)
      for (int x = 0; x < TheSkin.PanelWidth(); ++x) {
        uint32_t p = screen[size_t(window.top + y) * size_t(w) + size_t(window.left + x)];
        face.push_back(RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF));
      }
    return face;
  }
  static std::vector<COLORREF> ComposedFace() {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, TheSkin.PanelWidth(), TheSkin.Image().height);
    HBITMAP previous = SelectObject(dc, bitmap);
    TheSkin.PaintFace(dc, PressedKey, FaceDisplayText(Engine, Messages, TheSkin), PressedInside);
    std::vector<COLORREF> face;
    for (int y = 0; y < FaceRows(); ++y)
      for (int x = 0; x < TheSkin.PanelWidth(); ++x) face.push_back(GetPixel(dc, x, y));
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return face;
  }
  // How many pixels of the face the screen shows otherwise than the state says.
  static long StalePixels() {
    std::vector<COLORREF> shown = ShownFace(), composed = ComposedFace();
    long stale = 0;
    for (size_t i = 0; i < shown.size(); ++i) stale += shown[i] != composed[i];
    return stale;
  }
  static int FaceRows() {
    RECT client{};
    GetClientRect(MainWindow(), &client);
    return std::min<int>(client.bottom, TheSkin.Image().height);
  }

 private:
  bool started_ = false;
  TempFolder tempDir_{"vexocalc-test"};
  std::string lastError_;
};
