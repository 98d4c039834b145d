// The headless device the fuzz targets run on: started once per process with the
// bundled skins, an in-memory settings store and a private folder for the inputs.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/EngineHooks.h"
#include "platform/Device.h"
#include "platform/Resources.h"
#include "platform/System.h"
#include "shell/Startup.h"
#include "skin/Skin.h"

// The private device root; inputs are written under its Windows folder.
inline const std::string& FuzzRoot() {
  static const std::string root = [] {
    char pattern[] = "/tmp/vexocalc-fuzz-XXXXXX";
    std::string dir = mkdtemp(pattern);
    std::string windows = dir + "/Windows";
    mkdir(windows.c_str(), 0700);
    return dir;
  }();
  return root;
}

inline void WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size) {
  std::string path = FuzzRoot() + "/Windows/" + name;
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
}

// Starts the device once; with startProgram also the calculator's own start-up.
inline void StartFuzzDevice(bool startProgram) {
  static bool started = false;
  if (started) return;
  started = true;
  DeviceConfig config;
  config.host = HostKind::Headless;
  config.userRoot = FuzzRoot();
  config.bundledRoot = VEXOCALC_BINARY_DIR "/share/vexocalc/device";
  config.decimalSeparator = u".";
  DeviceStart(config);
  SetEngineHooks(FitToDisplay, [] { MessageBeep(0); });
  Instance = GetModuleHandleW(nullptr);
  if (startProgram && !InitInstance(Instance, SW_SHOW)) abort();
}

// After a script quit the program, the next input starts it again.
inline void EnsureProgramRunning() {
  if (!MainWindow() && !InitInstance(Instance, SW_SHOW)) abort();
}
