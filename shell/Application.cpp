#include "shell/Application.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine/CalcEngine.h"
#include "engine/EngineHooks.h"
#include "localization/Dictionary.h"
#include "platform/Device.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "platform/System.h"
#include "platform/UserFolders.h"
#include "shell/Globals.h"
#include "shell/KeyInput.h"
#include "shell/Language.h"
#include "shell/ProgramResources.h"
#include "shell/ScriptRunner.h"
#include "shell/Startup.h"
#include "skin/Skin.h"

namespace {

void DefaultBeep() { MessageBeep(0); }

std::string ExecutableFolder() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  std::string exe(path, size_t(length));
  return exe.substr(0, exe.find_last_of('/'));
}

// Without a home the folders that hang from it are none (never the current folder);
// the run keeps what it has in memory and reads only the bundled device data.
void SayNoHome() {
  std::fprintf(stderr,
               "vexocalc: this user has no home folder (HOME is not an absolute path and the "
               "passwd entry names none); settings are kept in memory for this run\n");
}

DeviceConfig ConfigFor(const Options& options) {
  DeviceConfig config;
  config.host = options.headless ? HostKind::Headless : HostKind::Desktop;
  config.width = options.width;
  config.height = options.height;
  config.dpi = options.dpi;
  config.zoom = options.zoom;
  if (!options.root.empty()) {
    config.userRoot = options.root;
  } else {
    config.userRoot = UserDeviceRoot();
    config.bundledRoot = BundledDeviceRoot();
    if (!options.sampleDictionary.empty())
      config.bundledFiles.push_back({SampleDictionaryPath, options.sampleDictionary});
    // Where a user puts a skin or a dictionary of their own, ready on the first run.
    if (!config.userRoot.empty()) MakePrivateFolders(config.userRoot + "/Windows");
  }
  // Only a plain start is the user's calculator. A scripted run, headless or in a
  // window, is a device of its own: it keeps its settings in memory unless it is
  // given a store, and neither hands over to a running calculator nor answers a
  // later start, so scripts never disturb the calculator in use.
  const bool plainStart = options.mode == RunMode::Window && !options.headless;
  if (!options.registry.empty())
    config.registryFile = options.registry;
  else if (plainStart)
    config.registryFile = DefaultRegistryFile();
  config.decimalSeparator = options.separator;
  config.singleInstance = plainStart;
  if (!options.headless) config.cacheFolder = UserCacheFolder();
  if ((options.root.empty() && config.userRoot.empty()) ||
      (plainStart && config.registryFile.empty()))
    SayNoHome();
  return config;
}

int RunDriven(const Options& options, std::istream& in, std::ostream& out, std::ostream& err) {
  if (!InitInstance(Instance, SW_SHOW)) {
    int code = 0;  // a skin that could not be loaded asked for its status
    DevicePump(0, &code);
    return code;
  }
  if (options.mode == RunMode::Keys) return RunKeys(options.keys, out, err);
  if (options.scriptPath == "-") return RunScript(in, out, err);
  std::ifstream script(options.scriptPath);
  if (!script) {
    err << "vexocalc: cannot read the script '" << options.scriptPath << "'\n";
    return 2;
  }
  return RunScript(script, out, err);
}

}  // namespace

std::string BundledDeviceRoot() { return ExecutableFolder() + "/../share/vexocalc/device"; }

std::string UserDeviceRoot() {
  std::string data = UserDataFolder();
  return data.empty() ? data : data + "/vexocalc/device";
}

std::string UserCacheFolder() {
  std::string cache = UserCacheHome();
  return cache.empty() ? cache : cache + "/vexocalc";
}

bool StartDevice(const DeviceConfig& config) {
  if (!DeviceStart(config)) return false;
  DeviceSetResources(ProgramResources());
  SetEngineHooks([&skin = TheSkin](const Text& text) { return FitToDisplay(skin, text); },
                 DefaultBeep);
  DeviceSetOverlayPainter([](HDC dc) { PaintKeyOverlay(dc, TheSkin); });
  Instance = GetModuleHandleW(nullptr);
  return true;
}

void ResetProgramState() {
  Engine = CalcEngine();
  TheDictionary.pairs.Clear();
  DpiX = DpiY = 0;
  MenuBar = nullptr;
  PressedKey = 0;
  PressedInside = 0;
}

int RunApplication(const Options& options) {
  if (!StartDevice(ConfigFor(options))) return 1;
  int code = WinMain(Instance, nullptr, nullptr, SW_SHOW);
  DeviceStop();
  return code;
}

int RunDrivenApplication(const Options& options, std::istream& in, std::ostream& out,
                         std::ostream& err) {
  if (!StartDevice(ConfigFor(options))) return 1;
  int code = RunDriven(options, in, out, err);
  DeviceStop();
  return code;
}
