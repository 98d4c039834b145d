/*
 * Joins the program to the device: it works out the folders, starts the device with its two
 * callbacks, and runs either WinMain or a driver. Both ways go through StartDevice first and end
 * with DeviceStop, except that a failed start returns 1 at once.
 */
#include "shell/Application.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "engine/CalcEngine.h"
#include "localization/Dictionary.h"
#include "platform/Device.h"
#include "platform/Resources.h"
#include "platform/UserFolders.h"
#include "shell/AccessibleFace.h"
#include "shell/Globals.h"
#include "shell/KeyInput.h"
#include "shell/ProgramResources.h"
#include "shell/Startup.h"
#include "skin/Skin.h"

namespace {

// readlink adds no NUL, so the string is built from the returned length. "/usr/bin/calc" gives
// "/usr/bin"; if the link cannot be read, the current folder stands in.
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
  std::string data = UserDataFolder();
  // An empty folder stays empty, as adding the suffix would name a path under the root.
  return data.empty() ? data : data + "/vexocalc/device";
}

std::string UserCacheFolder() {
  std::string cache = UserCacheHome();
  return cache.empty() ? cache : cache + "/vexocalc";
}

std::string DefaultRegistryFile() {
  // A variable that is set but empty counts as unset.
  if (const char* file = std::getenv("VEXOCALC_REGISTRY"); file && *file) return file;
  std::string config = UserConfigFolder();
  return config.empty() ? config : config + "/vexocalc/registry.sqlite3";
}

bool StartDevice(const DeviceConfig& config) {
  if (!StartDeviceAsProgram(config)) return false;
  // The skin and the window are looked up at each painting, so the painter can be installed before
  // the window exists.
  DeviceSetOverlayPainter([](HDC dc) { PaintKeyOverlay(dc, TheSkin, MainWindow()); });
  DeviceSetAccessibleSource(DescribeFace);
  // Has to be set before WinMain or InitInstance, which are passed it.
  Instance = GetModuleHandleW(nullptr);
  return true;
}

void ResetProgramState() {
  Engine.Reset();
  TheDictionary.pairs.Clear();
  TheDictionary.pairsNotRead = 0;
  TheDictionary.utf8Lookalike.clear();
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
