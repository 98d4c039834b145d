// The calculator as a user meets it, in-process on a headless device started the
// way the program starts it: a key tapped or typed until its state is saved in a
// registry file on disk, one durable commit of that store for scale, a paste of
// many digits, each bundled skin loaded, the start-up with and without a big
// dictionary, and the memory the heap holds after many rotations. scripts/perf reads the JSON of
// this program and checks the goals.
//
// A tapped key should take under 1.5 ms at the median and no more than six durable
// commits; the VGA skins load in under 10 ms at about four times a standard one; a
// 20,000-pair dictionary adds under 50 ms to the start; a paste grows linearly.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/CalcEngine.h"
#include "localization/Dictionary.h"
#include "platform/Clipboard.h"
#include "platform/Device.h"
#include "platform/DeviceControls.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "resources/ResourceIds.h"
#include "settings/EngineState.h"
#include "settings/RegistryKey.h"
#include "shell/Application.h"
#include "shell/Globals.h"
#include "shell/KeyInput.h"
#include "shell/Startup.h"
#include "skin/Skin.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int KeySamples = 10000;
constexpr int DictionaryPairs = 20000;
using resources::CommandPaste;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

struct AppConfig {
  int width = 240;
  int height = 320;
  std::string userRoot;      // "" = the bundled device data only
  std::string registryFile;  // "" = an in-memory store
};

// The folder is under the system's temporary folder, on the same disk as the user's
// settings, so that a flush really reaches the disk.
AppConfig WithRegistryIn(const TempFolder& folder) {
  AppConfig app;
  app.registryFile = (folder.Path() / "registry.sqlite3").string();
  return app;
}

// Starts the calculator as main() does for a window, minus the desktop window.
bool StartApp(const AppConfig& app) {
  ResetProgramState();
  DeviceConfig config;
  config.host = HostKind::Headless;
  config.width = app.width;
  config.height = app.height;
  config.bundledRoot = VEXOCALC_BINARY_DIR "/share/vexocalc/device";
  config.userRoot = app.userRoot;
  config.registryFile = app.registryFile;
  config.decimalSeparator = u".";
  if (!StartDevice(config)) return false;
  if (InitInstance(Instance, SW_SHOW) != 1) {
    DeviceStop();
    return false;
  }
  int code = 0;
  PumpMessages(&code);  // the first frame
  return true;
}

void StopApp() { DeviceStop(); }

// Keys of everyday use that never end in an error, each round starting afresh.
constexpr char KeyRound[] = "c12.5+7.25=3*4=9q/3=1234567-89=sm5b6p=r/8=l4i%";

struct Percentiles {
  double median = 0, p99 = 0;
};

Percentiles Summarise(std::vector<double> samples) {
  Percentiles result;
  if (samples.empty()) return result;
  std::sort(samples.begin(), samples.end());
  result.median = samples[samples.size() / 2];
  result.p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
  return result;
}

void ReportKeys(benchmark::State& state, const std::vector<double>& samples, int errors) {
  Percentiles p = Summarise(samples);
  state.counters["median_us"] = p.median * 1e6;
  state.counters["p99_us"] = p.p99 * 1e6;
  state.counters["errors"] = errors;
}

// A key tapped at its centre: hit test, command, repaint, present and save.
void TappedKey(benchmark::State& state) {
  TempFolder folder("vexocalc-bench");
  if (!StartApp(WithRegistryIn(folder))) {
    state.SkipWithError("the calculator did not start");
    return;
  }
  RECT frame{};
  GetWindowRect(MainWindow(), &frame);
  std::vector<POINT> centres;
  for (const char* k = KeyRound; *k; ++k) {
    RECT key{};
    if (!TheSkin.KeyRect(*k, &key) || key.right <= key.left) {
      state.SkipWithError("the skin lacks a key of the round");
      StopApp();
      return;
    }
    centres.push_back(
        {frame.left + (key.left + key.right) / 2, frame.top + (key.top + key.bottom) / 2});
  }
  std::vector<double> samples;
  samples.reserve(KeySamples);
  int errors = 0, code = 0;
  size_t next = 0;
  for (auto _ : state) {
    const POINT at = centres[next];
    next = (next + 1) % centres.size();
    const auto start = Clock::now();
    InputStylus(WM_LBUTTONDOWN, at.x, at.y);
    PumpMessages(&code);
    InputStylus(WM_LBUTTONUP, at.x, at.y);
    PumpMessages(&code);
    const double took = Seconds(start, Clock::now());
    state.SetIterationTime(took);
    samples.push_back(took);
    if (Engine.IsInError()) ++errors;
  }
  ReportKeys(state, samples, errors);
  StopApp();
}
BENCHMARK(TappedKey)->Iterations(KeySamples)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A key typed on the keyboard. Its 100 ms hold passes on the headless device's
// virtual clock, so the time measured is the key's work alone.
void TypedKey(benchmark::State& state) {
  TempFolder folder("vexocalc-bench");
  if (!StartApp(WithRegistryIn(folder))) {
    state.SkipWithError("the calculator did not start");
    return;
  }
  std::vector<double> samples;
  samples.reserve(KeySamples);
  int errors = 0, code = 0;
  size_t next = 0;
  const size_t roundLength = std::strlen(KeyRound);
  uint64_t heldMs = 0;
  for (auto _ : state) {
    const char16_t key = char16_t(KeyRound[next]);
    next = (next + 1) % roundLength;
    const uint64_t clock = DeviceClockMs();
    const auto start = Clock::now();
    InputChar(key);
    PumpMessages(&code);
    const double took = Seconds(start, Clock::now());
    heldMs += DeviceClockMs() - clock;
    state.SetIterationTime(took);
    samples.push_back(took);
    if (Engine.IsInError()) ++errors;
  }
  ReportKeys(state, samples, errors);
  state.counters["hold_ms"] = samples.empty() ? 0.0 : double(heldMs) / double(samples.size());
  StopApp();
}
BENCHMARK(TypedKey)->Iterations(KeySamples)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One durable commit of the same store for scale: a value written through an open
// key and flushed (Arg 0), and the engine's whole save, six values in one commit (Arg 1).
void DurableCommit(benchmark::State& state) {
  TempFolder folder("vexocalc-bench");
  if (!StartApp(WithRegistryIn(folder))) {
    state.SkipWithError("the calculator did not start");
    return;
  }
  DWORD n = 0;
  std::vector<double> samples;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (state.range(0) == 0) {
      RegistryKey key(HKEY_CURRENT_USER, SettingsKeyPath, TRUE, TRUE);
      key.WriteDword(u"BenchCounter", ++n);
      if (key.handle) RegFlushKey(key.handle);
    } else {
      Engine.shownValue += 1;
      SaveState(Engine);
    }
    const double took = Seconds(start, Clock::now());
    state.SetIterationTime(took);
    samples.push_back(took);
  }
  Percentiles p = Summarise(samples);
  state.counters["median_us"] = p.median * 1e6;
  state.counters["p99_us"] = p.p99 * 1e6;
  StopApp();
}
BENCHMARK(DurableCommit)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

bool PutOnClipboard(const std::u16string& text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  const size_t bytes = (text.size() + 1) * sizeof(char16_t);
  HLOCAL block = LocalAlloc(LMEM_FIXED, bytes);
  bool ok = block != nullptr;
  if (ok) {
    std::memcpy(block, text.c_str(), bytes);
    ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
  }
  CloseClipboard();
  return ok;
}

// Edit > Paste of N digits (a paste replays at most 4,096): each is pressed,
// released, repainted and saved. Arg 1
// keeps the store in a file on disk (a durable commit per digit, as in use), Arg 0
// in memory (the program's own work per digit).
void Paste(benchmark::State& state) {
  const int digits = int(state.range(0));
  const bool durable = state.range(1) != 0;
  TempFolder folder("vexocalc-bench");
  AppConfig app = durable ? WithRegistryIn(folder) : AppConfig{};
  if (!StartApp(app)) {
    state.SkipWithError("the calculator did not start");
    return;
  }
  std::u16string text;
  for (int i = 0; i < digits; ++i) text.push_back(char16_t(u'1' + i % 9));
  int code = 0;
  for (auto _ : state) {
    state.PauseTiming();
    InputChar(u'c');
    PumpMessages(&code);
    if (!PutOnClipboard(text)) state.SkipWithError("the clipboard cannot be written");
    state.ResumeTiming();
    SendMessageW(MainWindow(), WM_COMMAND, CommandPaste, 0);
    PumpMessages(&code);
  }
  state.SetComplexityN(digits);
  state.SetItemsProcessed(int64_t(state.iterations()) * digits);
  StopApp();
}
BENCHMARK(Paste)
    ->ArgsProduct({{100, 1000, 4000}, {0}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Paste)->Args({100, 1})->Args({1000, 1})->Unit(benchmark::kMillisecond);

// LoadSkin of each bundled skin on a device of its shape and resolution.
struct SkinShape {
  const char* name;
  int width, height;
};
constexpr SkinShape SkinShapes[] = {
    {"P", 240, 320},     {"L", 320, 240},     {"S", 240, 240},
    {"P_vga", 480, 640}, {"L_vga", 640, 480}, {"S_vga", 480, 480},
};

void LoadBundledSkin(benchmark::State& state) {
  const SkinShape& shape = SkinShapes[state.range(0)];
  state.SetLabel(std::string("VexoCalc_") + shape.name);
  AppConfig app;
  app.width = shape.width;
  app.height = shape.height;
  if (!StartApp(app)) {
    state.SkipWithError("the calculator did not start");
    return;
  }
  for (auto _ : state) {
    if (!LoadSkin(TheSkin)) {
      state.SkipWithError("the skin did not load");
      break;
    }
  }
  state.counters["pixels"] = double(TheSkin.Image().width) * TheSkin.Image().height;
  StopApp();
}
BENCHMARK(LoadBundledSkin)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

std::u16string Decimal(int i) {
  std::u16string text;
  for (char c : std::to_string(i)) text.push_back(char16_t(c));
  return text;
}

// A user's device folder holding a dictionary of 20,000 pairs (UTF-16 with its mark).
void WriteBigDictionary(const fs::path& root) {
  fs::create_directories(root / "Windows");
  std::u16string text = u"\uFEFF";
  for (int i = 0; i < DictionaryPairs; ++i)
    text += u"Source text " + Decimal(i) + u"|\u00DCbersetzung " + Decimal(i) + u"\r\n";
  std::ofstream out(root / "Windows" / "Calculator_eng.txt", std::ios::binary);
  for (char16_t c : text) out.put(char(c & 0xFF)).put(char(c >> 8));
}

// From nothing to the first frame composed: the device, the dictionary, the skin,
// the saved state, the main window and its first paint. Arg 1 adds the dictionary.
void StartUp(benchmark::State& state) {
  TempFolder folder("vexocalc-bench");
  AppConfig app;
  app.userRoot = (folder.Path() / "device").string();
  fs::create_directories(app.userRoot);
  if (state.range(0)) WriteBigDictionary(app.userRoot);
  for (auto _ : state) {
    const auto start = Clock::now();
    const bool started = StartApp(app);
    state.SetIterationTime(Seconds(start, Clock::now()));
    if (!started) {
      state.SkipWithError("the calculator did not start");
      break;
    }
    if (state.range(0) && TheDictionary.pairs.count != DictionaryPairs)
      state.SkipWithError("the dictionary was not read");
    StopApp();
  }
  state.SetLabel(state.range(0) ? "20,000 pairs" : "no dictionary");
}
BENCHMARK(StartUp)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Rotations back and forth on a device of the standard (Arg 0) and the VGA (Arg 1)
// screen: the heap in use after the first two and after 500 must be the same, or a
// turn leaks. Each turn makes the buffers of the new shape and takes back the
// picture kept of the other orientation.
void Rotations(benchmark::State& state) {
  AppConfig app;
  if (state.range(0)) {
    app.width = 480;
    app.height = 640;
  }
  if (!StartApp(app)) {
    state.SkipWithError("the calculator did not start");
    return;
  }
  int code = 0;
  auto turn = [&code](int times) {
    for (int i = 0; i < times; ++i) {
      DeviceRotate();
      PumpMessages(&code);
    }
  };
  auto heapKb = [] { return double(mallinfo2().uordblks) / 1024.0; };
  for (auto _ : state) {
    turn(2);
    state.counters["heap_after_2_kB"] = heapKb();
    turn(498);
    state.counters["heap_after_500_kB"] = heapKb();
  }
  StopApp();
}
BENCHMARK(Rotations)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
