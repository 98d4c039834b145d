// The dictionary at start-up: reading a file of 20,000 pairs (about 1 MB of UTF-16)
// through its window, and looking texts up in that many pairs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "localization/Dictionary.h"
#include "localization/MessageTexts.h"
#include "platform/Device.h"
#include "support/TempFolder.h"

namespace {

constexpr int PairCount = 20000;

std::u16string Number(int i) {
  std::u16string text;
  for (char c : std::to_string(i)) text.push_back(char16_t(c));
  return text;
}

// Starts a headless device whose root holds the 20,000-pair dictionary.
class Device {
 public:
  Device() {
    std::filesystem::create_directories(root_.Path() / "Windows");
    std::ofstream out(root_.Path() / "Windows" / "Calculator_eng.txt", std::ios::binary);
    std::u16string text = u"\uFEFF";
    for (int i = 0; i < PairCount; ++i) {
      text += u"Source " + Number(i) + u"|\u00DCbersetzt " + Number(i) + u"\r\n";
    }
    for (char16_t c : text) out.put(char(c & 0xFF)).put(char(c >> 8));
    out.close();
    bytes_ = std::filesystem::file_size(root_.Path() / "Windows" / "Calculator_eng.txt");
    DeviceConfig config;
    config.userRoot = root_.Path().string();
    config.bundledRoot = (root_.Path() / "none").string();
    if (!DeviceStart(config)) std::abort();
  }
  ~Device() { DeviceStop(); }
  uintmax_t Bytes() const { return bytes_; }

 private:
  TempFolder root_{"vexo-bench"};
  uintmax_t bytes_ = 0;
};

Device& TheDevice() {
  static Device device;
  return device;
}

void LoadTwentyThousandPairs(benchmark::State& state) {
  TheDevice();
  for (auto _ : state) {
    Dictionary dictionary;
    bool loaded = dictionary.Load(u"\\Windows\\Calculator_eng.txt");
    if (!loaded || dictionary.pairs.count != PairCount) state.SkipWithError("not loaded");
    benchmark::DoNotOptimize(dictionary.pairs.count);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TheDevice().Bytes()));
}
BENCHMARK(LoadTwentyThousandPairs)->Unit(benchmark::kMillisecond);

// The worst lookups: the last pair, and a text with no pair at all.
void LookUp(benchmark::State& state) {
  TheDevice();
  Dictionary dictionary;
  dictionary.Load(u"\\Windows\\Calculator_eng.txt");
  const std::u16string text = state.range(0) ? u"Source " + Number(PairCount - 1) : u"Paste";
  for (auto _ : state) benchmark::DoNotOptimize(dictionary.FindTranslation(text));
}
BENCHMARK(LookUp)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
