// The headless device the fuzz targets run on: started once per process with the
// bundled skins, an in-memory settings store and a private folder for the inputs.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/Device.h"
#include "platform/Resources.h"
#include "platform/System.h"
#include "shell/Application.h"
#include "shell/Globals.h"
#include "shell/Startup.h"
#include "skin/Skin.h"
#include "support/TempFolder.h"

// The device runs until the fuzzer exits and is never stopped, so what it holds is
// still held at exit: leaks are looked for after each input (libFuzzer's own check),
// not in the exit-time sweep.
extern "C" const char* __lsan_default_options() { return "leak_check_at_exit=0"; }

// The private device root, removed when the fuzzer exits; inputs are written under
// its Windows folder.
inline std::string FuzzRoot() {
  static const TempFolder root("vexocalc-fuzz");
  return root.Path().string();
}

inline void WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size) {
  std::string path = FuzzRoot() + "/Windows/" + name;
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
}

// Starts the device, and with startProgram the calculator's own start-up, before the
// first input (from LLVMFuzzerInitialize), so that what lives for the whole run is
// never counted against an input.
inline void StartFuzzDevice(bool startProgram) {
  std::filesystem::create_directory(FuzzRoot() + "/Windows");
  DeviceConfig config;
  config.host = HostKind::Headless;
  config.userRoot = FuzzRoot();
  config.bundledRoot = VEXOCALC_BINARY_DIR "/share/vexocalc/device";
  config.decimalSeparator = u".";
  if (!StartDevice(config)) abort();
  if (startProgram && !InitInstance(Instance, SW_SHOW)) abort();
}

// After a script quit the program, the next input starts it again.
inline void EnsureProgramRunning() {
  if (!MainWindow() && !InitInstance(Instance, SW_SHOW)) abort();
}
