#include "shell/Application.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "engine/CalcEngine.h"
#include "localization/Dictionary.h"
#include "platform/Device.h"
#include "platform/Resources.h"
#include "shell/Globals.h"
#include "shell/KeyInput.h"
#include "shell/ProgramResources.h"
#include "shell/Startup.h"
#include "skin/Skin.h"

namespace {

std::string ExecutableFolder() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  std::string exe(path, size_t(length));
  return exe.substr(0, exe.find_last_of('/'));
}

}  // namespace

std::string BundledDeviceRoot() { return ExecutableFolder() + "/../share/vexocalc/device"; }

std::string UserDeviceRoot() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
    return std::string(data) + "/vexocalc/device";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/vexocalc/device";
}

std::string UserCacheFolder() {
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/')
    return std::string(cache) + "/vexocalc";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.cache/vexocalc";
}

std::string DefaultRegistryFile() {
  if (const char* file = std::getenv("VEXOCALC_REGISTRY"); file && *file) return file;
  std::string config;
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
    config = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      const passwd* user = getpwuid(getuid());
      home = user ? user->pw_dir : nullptr;
    }
    if (!home || !*home) return std::string();
    config = std::string(home) + "/.config";
  }
  return config + "/vexocalc/registry.sqlite3";
}

bool StartDevice(const DeviceConfig& config) {
  if (!StartDeviceAsProgram(config)) return false;
  DeviceSetOverlayPainter([](HDC dc) { PaintKeyOverlay(dc, TheSkin, MainWindow()); });
  Instance = GetModuleHandleW(nullptr);
  return true;
}

void ResetProgramState() {
  Engine.Reset();
  TheDictionary.pairs.Clear();
  DpiX = DpiY = 0;
  MenuBar = nullptr;
  PressedKey = 0;
  PressedInside = 0;
}

int RunApplication(const DeviceConfig& config) {
  if (!StartDevice(config)) return 1;
  int code = WinMain(Instance, nullptr, nullptr, SW_SHOW);
  DeviceStop();
  return code;
}

int RunDrivenApplication(const DeviceConfig& config,
                         const std::function<int(const CalculatorSession&)>& drive) {
  if (!StartDevice(config)) return 1;
  int code = 0;
  if (InitInstance(Instance, SW_SHOW))
    code = drive(TheCalculator());
  else
    DevicePump(0, &code);  // a skin that could not be loaded asked for its status
  DeviceStop();
  return code;
}
