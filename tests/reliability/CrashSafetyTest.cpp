// Killed at any moment, the program leaves a store that is whole and holds the state
// of one complete save: never half of one save and half of the next.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "reliability/Program.h"

namespace fs = std::filesystem;

namespace {

constexpr int Kills = 40;
constexpr int First = 100, Last = 999;

// For each i: clear, type i, store it in the memory. The save after each key holds
// (Cur, entering, InMemory): 'c' gives (0, 0, i-1), each digit (a prefix of i, 1, i-1),
// 'm' (i, 0, i); and as each run starts again at the first i, its digits give a prefix
// of that with the memory of the run before. The first digit and 'm' change two values
// at once, so a save that is only half written shows.
std::string Script() {
  std::string script;
  for (int i = First; i <= Last; ++i) script += "type c" + std::to_string(i) + "m\n";
  return script;
}

struct SavedState {
  bool complete = false;
  double cur = 0, inMemory = 0;
  int64_t isMem = 0;
  int64_t entering = 0;
  std::string integrity;
};

SavedState ReadState(const std::string& path) {
  SavedState state;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    state.integrity = "cannot open";
    sqlite3_close(db);
    return state;
  }
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW)
    state.integrity = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  sqlite3_finalize(s);
  std::map<std::string, std::string> values;
  if (sqlite3_prepare_v2(db, "SELECT name, data FROM entries", -1, &s, nullptr) == SQLITE_OK)
    while (sqlite3_step(s) == SQLITE_ROW)
      values[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] = std::string(
          static_cast<const char*>(sqlite3_column_blob(s, 1)), size_t(sqlite3_column_bytes(s, 1)));
  sqlite3_finalize(s);
  sqlite3_close(db);
  if (values["Cur"].size() == 8 && values["InMemory"].size() == 8 && values["IsMem"].size() == 4 &&
      values["1"].size() == 4) {
    std::memcpy(&state.cur, values["Cur"].data(), 8);
    std::memcpy(&state.inMemory, values["InMemory"].data(), 8);
    int32_t flag = 0;
    std::memcpy(&flag, values["IsMem"].data(), 4);
    state.isMem = flag;
    std::memcpy(&flag, values["1"].data(), 4);
    state.entering = flag;
    state.complete = true;
  }
  return state;
}

bool IsPrefixOf(double value, int number) {
  std::string digits = std::to_string(number);
  for (size_t n = 1; n <= digits.size(); ++n)
    if (value == std::stod(digits.substr(0, n))) return true;
  return false;
}

bool OneSaveWroteIt(const SavedState& s) {
  int memory = int(s.inMemory);
  if (s.isMem == 0) {
    if (s.inMemory != 0) return false;  // nothing stored yet: the first run's first keys
  } else if (memory != s.inMemory || memory < First || memory > Last) {
    return false;
  }
  if (s.entering == 0) return s.cur == 0 || (s.isMem != 0 && s.cur == memory);
  return IsPrefixOf(s.cur, First) || (s.isMem != 0 && IsPrefixOf(s.cur, memory + 1));
}

TEST(CrashSafetyTest, StoreSurvivesKillsAtRandomMoments) {
  Sandbox box;
  box.InstallBundledSkin();
  RunOptions run;
  run.args = {"--headless", "--root", box.Root(), "--registry", box.Store(), "--script", "-"};
  run.input = Script();
  // How long the whole script takes, so that the kills fall across all of it.
  RunResult whole = box.Run(run);
  ASSERT_EQ(whole.exitCode, 0) << whole.err;
  ASSERT_TRUE(OneSaveWroteIt(ReadState(box.Store())));
  RecordProperty("script_seconds", std::to_string(whole.seconds));

  std::mt19937 random(20261222);
  // Within the first two thirds of that time, so that the kills still land mid-script
  // when later runs go faster than the first (warm caches, a machine less loaded).
  std::uniform_real_distribution<double> moment(0.02, std::max(0.05, 2 * whole.seconds / 3));
  int survived = 0, killedMidway = 0;
  for (int kill = 0; kill < Kills; ++kill) {
    auto started = std::chrono::steady_clock::now();
    pid_t pid = box.Start(run);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::duration<double>(moment(random)));
    ::kill(pid, SIGKILL);
    RunResult r = box.Wait(pid, run, started);
    if (r.signal == SIGKILL) ++killedMidway;

    SavedState state = ReadState(box.Store());
    ASSERT_EQ(state.integrity, "ok") << "after kill " << kill;
    ASSERT_TRUE(state.complete) << "after kill " << kill;
    ASSERT_TRUE(OneSaveWroteIt(state))
        << "after kill " << kill << ": Cur " << state.cur << ", entering " << state.entering
        << ", InMemory " << state.inMemory << ", IsMem " << state.isMem;
    // The next start restores exactly that save.
    RunResult next = box.Headless({"--script", "-"}, "display\nmemory\n");
    ASSERT_EQ(next.exitCode, 0) << next.err;
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.0f.\n%d\n", state.cur, state.isMem ? 1 : 0);
    ASSERT_EQ(next.out, expected) << "after kill " << kill;
    ASSERT_EQ(next.err.find("settings store"), std::string::npos) << next.err;
    ++survived;
  }
  for (const auto& entry : fs::directory_iterator(fs::path(box.Store()).parent_path()))
    EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos)
        << entry.path();
  EXPECT_GT(killedMidway, Kills / 2) << "most kills must land while the script runs";
  RecordProperty("kills_survived", survived);
  RecordProperty("killed_mid_script", killedMidway);
  std::printf("kills survived: %d of %d (%d mid-script), script %.2f s\n", survived, Kills,
              killedMidway, whole.seconds);
}

}  // namespace
