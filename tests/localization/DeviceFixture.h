// A headless device with its own temporary device root and an in-memory registry,
// and helpers to lay dictionary files into that root.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Text.h"
#include "localization/Dictionary.h"
#include "platform/Device.h"
#include "shell/ProgramResources.h"
#include "support/TempFolder.h"

using Bytes = std::vector<unsigned char>;

// The bytes of a text as the 8-bit form of the file stores them (one byte a unit).
inline Bytes Latin1(const std::u16string& text) {
  Bytes bytes;
  for (char16_t c : text) bytes.push_back(static_cast<unsigned char>(c));
  return bytes;
}

// The bytes of a text as the UTF-16 form stores them, after the mark FF FE.
inline Bytes Utf16(const std::u16string& text, bool mark = true) {
  Bytes bytes;
  if (mark) bytes = {0xFF, 0xFE};
  for (char16_t c : text) {
    bytes.push_back(static_cast<unsigned char>(c & 0xFF));
    bytes.push_back(static_cast<unsigned char>(c >> 8));
  }
  return bytes;
}

using Pair = std::pair<std::u16string, std::u16string>;
using Pairs = std::vector<Pair>;

inline Pairs PairsOf(const PairList& list) {
  Pairs pairs;
  for (int i = 0; i < list.count; ++i) pairs.emplace_back(list.sources[i], list.translations[i]);
  return pairs;
}

class DeviceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root_.Path() / "user");
    std::filesystem::create_directories(root_.Path() / "bundled");
    DeviceConfig config;
    config.host = HostKind::Headless;
    config.userRoot = (root_.Path() / "user").string();
    config.bundledRoot = (root_.Path() / "bundled").string();
    ASSERT_TRUE(DeviceStart(config));
    DeviceSetResources(ProgramResources());
    started_ = true;
  }

  void TearDown() override {
    if (started_) DeviceStop();
  }

  // Writes the bytes to a file of the user's device root; `relative` uses '/'.
  void WriteFile(const std::string& relative, const Bytes& bytes) {
    std::filesystem::path path = root_.Path() / "user" / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  std::filesystem::path UserRoot() const { return root_.Path() / "user"; }

 private:
  TempFolder root_{"vexo-l10n"};
  bool started_ = false;
};

// The device path the tests read dictionaries from.
inline const Text TestFile = u"\\Windows\\Calculator_eng.txt";
inline const std::string TestFileHost = "Windows/Calculator_eng.txt";
