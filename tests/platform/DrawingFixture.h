// A headless device for the drawing, font, image and file tests: a screen of the
// given size and DPI and a fresh pair of device roots (user over bundled) in a
// temporary folder that is removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Device.h"
#include "support/TempFolder.h"

class DrawingDevice : public ::testing::Test {
 protected:
  DrawingDevice() {
    std::filesystem::create_directories(UserRoot());
    std::filesystem::create_directories(BundledRoot());
  }
  void StartDevice(int width = 240, int height = 320, int dpi = 0) {
    DeviceConfig config;
    config.width = width;
    config.height = height;
    config.dpi = dpi;
    config.userRoot = UserRoot().string();
    config.bundledRoot = BundledRoot().string();
    ASSERT_TRUE(DeviceStart(config));
  }
  void SetUp() override { StartDevice(); }
  void TearDown() override { DeviceStop(); }

  std::filesystem::path UserRoot() const { return root_.Path() / "user"; }
  std::filesystem::path BundledRoot() const { return root_.Path() / "bundled"; }

  // Writes bytes to a file below a root, making its folders.
  static void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
  }

 private:
  TempFolder root_{"vexo-drawing"};
};
