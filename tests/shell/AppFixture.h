// A calculator started in-process on a headless device, as the program starts it,
// with its own in-memory (or temporary) settings store; scripts drive it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "engine/CalcEngine.h"
#include "engine/EngineHooks.h"
#include "localization/Dictionary.h"
#include "platform/Device.h"
#include "platform/Resources.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "shell/Application.h"
#include "shell/Globals.h"
#include "shell/KeyInput.h"
#include "shell/ScriptRunner.h"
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
    int code = RunScript(in, out, err);
    if (status) *status = code;
    lastError_ = err.str();
    return out.str();
  }
  std::string Display() { return Run("display\n"); }
  const std::string& LastError() const { return lastError_; }

 private:
  bool started_ = false;
  TempFolder tempDir_{"vexocalc-test"};
  std::string lastError_;
};
