#include "cli/ProgramRun.h"

#include <cstdio>
#include <fstream>

#include "cli/ScriptRunner.h"
#include "platform/Device.h"
#include "platform/Registry.h"
#include "shell/Application.h"
#include "shell/Language.h"

namespace {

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

}  // namespace

int RunWindowProgram(const Options& options) { return RunApplication(ConfigFor(options)); }

int RunDrivenProgram(const Options& options, std::istream& in, std::ostream& out,
                     std::ostream& err) {
  return RunDrivenApplication(ConfigFor(options), [&](const CalculatorSession& calculator) {
    if (options.mode == RunMode::Keys) return RunKeys(calculator, options.keys, out, err);
    if (options.scriptPath == "-") return RunScript(calculator, in, out, err);
    std::ifstream script(options.scriptPath);
    if (!script) {
      err << "vexocalc: cannot read the script '" << options.scriptPath << "'\n";
      return 2;
    }
    return RunScript(calculator, script, out, err);
  });
}
