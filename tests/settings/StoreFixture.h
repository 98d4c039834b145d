// A headless device on a settings store of its own in a temporary folder, and a
// look at the store as it lies in the settings key.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Device.h"
#include "platform/Registry.h"
#include "settings/RegistryKey.h"
#include "support/RegistryBytes.h"
#include "support/TempFolder.h"

// Each test gets a headless device whose registry lives in a file of its own, and looks at the
// settings key through plain registry calls. SetUp starts the device and TearDown stops it.
// StoreFile gives the same path throughout a test, so a device started again finds the same store.
struct StoredValue {
  std::u16string name;
  DWORD type;
  Bytes bytes;
  bool operator==(const StoredValue&) const = default;
};

inline void PrintTo(const StoredValue& v, std::ostream* out) {
  *out << '"' << std::string(v.name.begin(), v.name.end()) << "\" type " << v.type << " bytes";
  // The cast prints a byte as a number: 10 appears as "10", not as a line break.
  for (BYTE b : v.bytes) *out << ' ' << int(b);
}

class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }

  void TearDown() override { DeviceStop(); }

  std::string StoreFile() const { return (dir_.Path() / "registry.sqlite3").string(); }

  void Start() {
    DeviceConfig config;
    config.host = HostKind::Headless;
    config.registryFile = StoreFile();
    ASSERT_TRUE(DeviceStart(config));
  }

  // The values of the settings key in the order they were first written.
  static std::vector<StoredValue> Stored() {
    std::vector<StoredValue> values;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKeyPath, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
      return values;
    for (DWORD i = 0;; ++i) {
      char16_t name[256];
      // Both lengths are read as capacities and overwritten with the lengths found, so they are
      // set anew for each value.
      DWORD chars = 256, type = 0;
      BYTE data[4096];
      DWORD size = sizeof data;
      if (RegEnumValueW(key, i, name, &chars, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
      values.push_back({std::u16string(name, chars), type, Bytes(data, data + size)});
    }
    RegCloseKey(key);
    return values;
  }

  static void Store(const char16_t* name, DWORD type, const Bytes& bytes) {
    HKEY key = nullptr;
    // Creating opens the key if it already exists, so values stored earlier stay.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, SettingsKeyPath, 0, nullptr, 0, 0, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, bytes.data(), DWORD(bytes.size())), ERROR_SUCCESS);
    RegCloseKey(key);
  }

  // As a member it is destroyed after TearDown, so it outlives the running device.
  TempFolder dir_{"vexo-settings"};
};
