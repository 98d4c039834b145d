// What saving after every key costs. SaveState (open the key, six writes, flush,
// close) and RestoreState run on a store in the build folder, beside the floor: one
// durable SQLite commit of six values on the same disk, with the same settings.
// SaveState should stay within 1.5 times the floor. Each benchmark reports the
// median and 99th percentile of single iterations as p50_us and p99_us.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/CalcEngine.h"
#include "platform/Device.h"
#include "settings/EngineState.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The stores of the save and of the floor lie in the build folder: the same disk.
TempFolder StoreFolder() { return TempFolder("bench-settings", VEXOCALC_BINARY_DIR); }

// Times each iteration on its own, for the percentiles.
class Samples {
 public:
  template <typename Body>
  void Time(Body body) {
    auto start = std::chrono::steady_clock::now();
    body();
    samples_.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  void Report(benchmark::State& state) {
    if (samples_.empty()) return;
    std::sort(samples_.begin(), samples_.end());
    auto at = [&](double q) {
      return samples_[std::min(samples_.size() - 1, size_t(q * double(samples_.size())))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
  }

 private:
  std::vector<double> samples_;
};

bool StartOn(const fs::path& file) {
  DeviceConfig config;
  config.host = HostKind::Headless;
  config.registryFile = file.string();
  return DeviceStart(config);
}

// The engine's save, three of its six values changed, with the store on disk (Arg 0:
// a durable commit each) and in memory (Arg 1: the program's own work).
void BM_SaveState(benchmark::State& state) {
  CalcEngine engine;
  TempFolder folder = StoreFolder();
  const bool inMemory = state.range(0) != 0;
  if (!StartOn(inMemory ? fs::path() : folder.Path() / "registry.sqlite3"))
    return state.SkipWithError("no device");
  Samples samples;
  double value = 0;
  for (auto _ : state) {
    engine.shownValue = ++value;
    engine.memoryValue = -value;
    engine.entering = int32_t(value) & 1;
    samples.Time([&] { SaveState(engine); });
  }
  samples.Report(state);
  DeviceStop();
}
BENCHMARK(BM_SaveState)->Arg(0)->Arg(1)->UseRealTime()->MinTime(2.0);

void BM_RestoreState(benchmark::State& state) {
  CalcEngine engine;
  TempFolder folder = StoreFolder();
  if (!StartOn(folder.Path() / "registry.sqlite3")) return state.SkipWithError("no device");
  engine.shownValue = 12.5;
  engine.memoryHeld = 1;
  engine.memoryValue = 3;
  SaveState(engine);
  Samples samples;
  for (auto _ : state) samples.Time([&] { RestoreState(engine); });
  samples.Report(state);
  DeviceStop();
}
BENCHMARK(BM_RestoreState)->UseRealTime()->MinTime(1.0);

// The floor: six values upserted in one transaction and committed durably, through
// a raw connection in WAL mode with full synchronisation.
void BM_DurableCommitFloor(benchmark::State& state) {
  TempFolder folder = StoreFolder();
  sqlite3* db = nullptr;
  std::string file = (folder.Path() / "floor.sqlite3").string();
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return state.SkipWithError("no database");
  sqlite3_exec(
      db,
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
      "CREATE TABLE entries(id INTEGER PRIMARY KEY, name TEXT UNIQUE, type INTEGER, data BLOB);",
      nullptr, nullptr, nullptr);
  sqlite3_stmt* put = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO entries(name, type, data) VALUES(?1, 3, ?2) "
                     "ON CONFLICT(name) DO UPDATE SET data = excluded.data",
                     -1, &put, nullptr);
  const char* names[] = {"cur", "1", "2", "3", "ismem", "inmemory"};
  Samples samples;
  double value = 0;
  for (auto _ : state) {
    ++value;
    samples.Time([&] {
      sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      for (const char* name : names) {
        sqlite3_bind_text(put, 1, name, -1, SQLITE_STATIC);
        sqlite3_bind_blob(put, 2, &value, sizeof value, SQLITE_STATIC);
        sqlite3_step(put);
        sqlite3_reset(put);
      }
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    });
  }
  samples.Report(state);
  sqlite3_finalize(put);
  sqlite3_close(db);
}
BENCHMARK(BM_DurableCommitFloor)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
