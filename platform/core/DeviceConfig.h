// What the device is: the program (or a test) describes it once with a DeviceConfig
// and hands it to DeviceStart (platform/Device.h); the runtime's parts read it and
// the device's shape here, whatever room they are in.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/Types.h"

enum class HostKind { Headless, Desktop };

// What the runtime calls the program wherever it shows or keeps a name: the
// program says it at start, so that the runtime serves any program.
struct ProgramNames {
  std::string program;         // begins its lines on stderr; names its private folders
  std::string title;           // the desktop window's title
  std::string desktopEntryId;  // the desktop entry a Wayland desktop shows the window by
};

// The longest side a screen may have, in pixels.
inline constexpr int MaxScreenSide = 4096;

struct DeviceConfig {
  HostKind host = HostKind::Headless;
  int width = 240;  // screen pixels, portrait by default
  int height = 320;
  int dpi = 0;              // 0: 96, or 192 when a side is 480 or more
  int zoom = 0;             // desktop: 0 picks the largest that fits 80% of the display
  std::string userRoot;     // device root laid over the bundled one ("" = none)
  std::string bundledRoot;  // the bundled device data
  // Single files of the bundled layer, by device path: a read of that path that
  // neither root answers opens the host file (the program's pick of a sample).
  std::vector<std::pair<std::u16string, std::string>> bundledFiles;
  std::string registryFile;         // the HKEY_CURRENT_USER store ("" = an in-memory store)
  std::u16string decimalSeparator;  // what GetLocaleInfoW(LOCALE_SDECIMAL) gives; "" = LC_NUMERIC
  bool singleInstance = false;      // desktop: take part in FindWindowW across processes
  std::string cacheFolder;          // what speeds up the next start is kept here ("" = nothing)
  ProgramNames names;
};

// Makes each missing folder of path (mode 0700: the user's own data); false when
// one cannot be made. Folders already there are left as they are.
bool MakePrivateFolders(const std::string& path);

const DeviceConfig& DeviceConfiguration();

// The height of the shell's top bar, ScaleToDpi(26); the menu bar takes the same
// height at the bottom.
int DeviceBarHeight();

uint32_t DeviceBeepCount();  // default beeps so far
uint64_t DeviceClockMs();    // the device's clock
