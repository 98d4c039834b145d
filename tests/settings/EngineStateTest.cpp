// Saving and restoring the engine through the real store: what is stored and in
// which order, what comes back for every combination of the flags, what an altered
// store does to the engine, and a save that is cut off by a kill at any moment.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <thread>

#include "engine/CalcEngine.h"
#include "settings/EngineState.h"
#include "settings/SettingsCatalogue.h"
#include "StoreFixture.h"

namespace {

// Copies the double as it lies in memory, low byte first on a little-endian machine. 12.0 gives
// six zero bytes, then 28 and 40 in hex, which is the form a save must put in the store.
Bytes DoubleBytes(double v) {
  Bytes bytes(8);
  std::memcpy(bytes.data(), &v, 8);
  return bytes;
}

// Gives each test an engine of its own, passed by hand to SaveState and RestoreState. It is set
// back to a new CalcEngine on both sides of a test.
class EngineStateTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    engine = CalcEngine();
  }
  void TearDown() override {
    engine = CalcEngine();
    StoreFixture::TearDown();
  }

  CalcEngine engine;
};

TEST_F(EngineStateTest, AFirstStartStoresTheFlagsInReadingOrderAndNoValues) {
  RestoreState(engine);
  // The lists are compared in order, so this also fixes the reading order 2, 3, 1, IsMem. Reading
  // a missing flag writes back its default 0, while Cur and InMemory are read as raw bytes and get
  // no default, so they stay absent.
  EXPECT_EQ(Stored(), (std::vector<StoredValue>{{u"2", REG_DWORD, DwordBytes(0)},
                                                {u"3", REG_DWORD, DwordBytes(0)},
                                                {u"1", REG_DWORD, DwordBytes(0)},
                                                {u"IsMem", REG_DWORD, DwordBytes(0)}}));
  EXPECT_EQ(engine.displayText, u"0");
  EXPECT_EQ(engine.shownValue, 0.0);
  EXPECT_EQ(engine.inError, 0);
}

TEST_F(EngineStateTest, ASaveStoresSixValuesInItsOrder) {
  engine.shownValue = 12.0;
  engine.entering = 1;
  engine.pointEntered = 0;
  engine.fractionStarted = 1;
  engine.memoryHeld = 0;
  engine.memoryValue = -2.5;  // stored whether or not the memory is held
  SaveState(engine);
  // A save writes in another order than a restore reads: Cur first, InMemory last. The flag called
  // 1 holds entering, 2 holds pointEntered and 3 holds fractionStarted.
  EXPECT_EQ(Stored(), (std::vector<StoredValue>{{u"Cur", REG_BINARY, DoubleBytes(12.0)},
                                                {u"1", REG_DWORD, DwordBytes(1)},
                                                {u"2", REG_DWORD, DwordBytes(0)},
                                                {u"3", REG_DWORD, DwordBytes(1)},
                                                {u"IsMem", REG_DWORD, DwordBytes(0)},
                                                {u"InMemory", REG_BINARY, DoubleBytes(-2.5)}}));
}

TEST_F(EngineStateTest, EveryCombinationOfFlagsComesBack) {
  // Each of the four low bits is one flag. For example, bits 6 gives point and fraction set with
  // entering and memory clear, so the restore must show "12.", put 12 in the accumulator and leave
  // the memory at 0.
  for (int bits = 0; bits < 16; ++bits) {
    const int entering = bits & 1, point = (bits >> 1) & 1, fraction = (bits >> 2) & 1,
              held = (bits >> 3) & 1;
    SCOPED_TRACE(testing::Message() << "entering " << entering << " point " << point << " fraction "
                                    << fraction << " memory " << held);
    engine = CalcEngine();
    engine.shownValue = 12.0;
    engine.entering = entering;
    engine.pointEntered = point;
    engine.fractionStarted = fraction;
    engine.memoryHeld = held;
    engine.memoryValue = 3.5;
    // Neither the accumulator nor the pending operation is among the six stored values. They are
    // set here so that the checks below prove the restore works them out afresh and does not carry
    // them over.
    engine.accumulator = 99.0;
    engine.pendingOperation = OpAdd;
    SaveState(engine);

    DeviceStop();  // the next run of the program
    Start();
    // Without a new engine, a value that the restore failed to set would still hold what was saved
    // and pass.
    engine = CalcEngine();
    RestoreState(engine);
    EXPECT_EQ(engine.shownValue, 12.0);
    EXPECT_EQ(engine.entryValue, 12.0);
    EXPECT_EQ(engine.displayText, point ? u"12." : u"12");
    EXPECT_EQ(engine.entering, entering);
    EXPECT_EQ(engine.pointEntered, point);
    EXPECT_EQ(engine.fractionStarted, fraction);
    EXPECT_EQ(engine.memoryHeld, held);
    // InMemory holds 3.5 in every round, but it is read only when IsMem is not zero; otherwise the
    // new engine's 0 remains.
    EXPECT_EQ(engine.memoryValue, held ? 3.5 : 0.0);
    // With an entry in progress the shown value is still being typed, so the accumulator stays 0.
    // Otherwise the shown value is the finished operand and is copied there.
    EXPECT_EQ(engine.accumulator, entering ? 0.0 : 12.0);
    EXPECT_EQ(engine.entryReformatted, entering);
    EXPECT_EQ(engine.pendingOperation, OpNone);
    EXPECT_EQ(engine.inError, 0);
  }
}

// What an altered or damaged store gives. The engine starts each case with 5 shown
// and 6 in memory, so a value left unchanged is visible.
TEST_F(EngineStateTest, AlteredStoredValuesAreTakenSafely) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // One altered store and the engine expected after the restore. Values not listed in stored are
  // missing from the store. Cur and InMemory count only at exactly 8 bytes: 3 or 4 bytes are
  // refused although they would fit, and 9 do not fit.
  struct Case {
    const char* what;
    std::vector<StoredValue> stored;
    double shown;
    Text display;
    double memory;
    int32_t entering, held, inError;
  };
  const Case cases[] = {
      {"Cur of 4 bytes is not read",
       {{u"Cur", REG_BINARY, Bytes{0, 0, 0x40, 0x41}}},
       5,
       u"5",
       6,
       0,
       0,
       0},
      {"Cur of 9 bytes is not read", {{u"Cur", REG_BINARY, Bytes(9, 0x40)}}, 5, u"5", 6, 0, 0, 0},
      {"Cur under another type is read as bytes",
       {{u"Cur", REG_SZ, DoubleBytes(12)}},
       12,
       u"12",
       6,
       0,
       0,
       0},
      {"Cur NaN becomes 0", {{u"Cur", REG_BINARY, DoubleBytes(nan)}}, 0, u"0", 6, 0, 0, 0},
      {"Cur infinite shows the overflow error",
       {{u"Cur", REG_BINARY, DoubleBytes(inf)}},
       inf,
       u"BigNumberError",
       6,
       0,
       0,
       1},
      {"a flag stored as 5 is kept as read",
       {{u"1", REG_DWORD, DwordBytes(5)}},
       5,
       u"5",
       6,
       5,
       0,
       0},
      {"a flag of 8 bytes reads as 0", {{u"1", REG_BINARY, Bytes(8, 1)}}, 5, u"5", 6, 0, 0, 0},
      {"memory held, InMemory of 3 bytes is not read",
       {{u"IsMem", REG_DWORD, DwordBytes(1)}, {u"InMemory", REG_BINARY, Bytes{1, 2, 3}}},
       5,
       u"5",
       6,
       0,
       1,
       0},
      {"memory held, InMemory NaN becomes 0",
       {{u"IsMem", REG_DWORD, DwordBytes(1)}, {u"InMemory", REG_BINARY, DoubleBytes(-nan)}},
       5,
       u"5",
       0,
       0,
       1,
       0},
      {"memory held as 7, InMemory read",
       {{u"IsMem", REG_DWORD, DwordBytes(7)}, {u"InMemory", REG_BINARY, DoubleBytes(2)}},
       5,
       u"5",
       2,
       0,
       7,
       0},
      {"memory not held, InMemory not read",
       {{u"IsMem", REG_DWORD, DwordBytes(0)}, {u"InMemory", REG_BINARY, DoubleBytes(2)}},
       5,
       u"5",
       6,
       0,
       0,
       0},
      {"memory held, InMemory missing",
       {{u"IsMem", REG_DWORD, DwordBytes(1)}},
       5,
       u"5",
       6,
       0,
       1,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeviceStop();
    // The file goes while the device is stopped, so no case sees the values or written-back flags
    // of the one before it.
    std::filesystem::remove(StoreFile());
    Start();
    for (const StoredValue& v : c.stored) Store(v.name.c_str(), v.type, v.bytes);
    engine = CalcEngine();
    engine.shownValue = 5;
    engine.memoryValue = 6;
    RestoreState(engine);
    EXPECT_EQ(engine.shownValue, c.shown);
    // NaN is unequal even to itself, so the comparison above would fail on it too; this line names
    // the reason.
    EXPECT_FALSE(std::isnan(engine.shownValue));
    EXPECT_EQ(engine.displayText, c.display);
    EXPECT_EQ(engine.memoryValue, c.memory);
    EXPECT_EQ(engine.entering, c.entering);
    // A flag keeps the number that was read: 7 stays 7 and is not turned into 1.
    EXPECT_EQ(engine.memoryHeld, c.held);
    EXPECT_EQ(engine.inError, c.inError);
  }
}

TEST_F(EngineStateTest, WithoutAUsableStoreNothingIsSavedAndDefaultsAreRestored) {
  DeviceStop();
  {
    // A plain file stands where the store's folder should be, so no store can be opened or made
    // below it. Unlike file modes, this holds for root as well. The braces close the file before
    // the device starts.
    std::ofstream plain(dir_.Path() / "plain-file");
    plain << "x";
  }
  DeviceConfig config;
  config.host = HostKind::Headless;
  config.registryFile = (dir_.Path() / "plain-file" / "registry.sqlite3").string();
  // The start must succeed even though the store cannot be used.
  ASSERT_TRUE(DeviceStart(config));
  // Keeps anything printed by the save and the restore out of the test's output. The text is
  // dropped, not checked.
  testing::internal::CaptureStderr();
  engine.shownValue = 12;
  engine.entering = 1;
  SaveState(engine);
  engine = CalcEngine();
  // 4 differs from the 12 just saved, so a save that had landed somewhere would show up as 12 with
  // entering 1.
  engine.shownValue = 4;
  engine.accumulator = 1;
  RestoreState(engine);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(engine.shownValue, 4.0);
  EXPECT_EQ(engine.displayText, u"4");
  EXPECT_EQ(engine.entering, 0);
  // The 1 set above is replaced, since with entering at 0 the restore copies the shown value into
  // the accumulator.
  EXPECT_EQ(engine.accumulator, 4.0);
}

// The state a save with number n writes: every value follows from n, so a store
// that mixes two saves is caught.
void SetEngineFor(CalcEngine& engine, uint32_t n) {
  // For n = 100005 this gives 100005 shown, -100005 in memory, entering 1, pointEntered 0 and
  // fractionStarted 1.
  engine.shownValue = n;
  // The conversion comes before the minus sign, because negating the unsigned n would wrap round.
  engine.memoryValue = -double(n);
  engine.entering = n & 1;
  engine.pointEntered = (n >> 1) & 1;
  engine.fractionStarted = (n >> 2) & 1;
  // Held in every save, since a restore would otherwise skip InMemory and the memory could not be
  // compared.
  engine.memoryHeld = 1;
}

bool StoreIsIntact(const std::string& file) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK;
  sqlite3_stmt* s = nullptr;
  // The check yields a single row "ok" for a sound database and a description of the damage
  // otherwise. A failed step short-circuits the rest, and finalizing a null statement does
  // nothing. The statement must be finalized before the close, which refuses while one is open.
  ok = ok && sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
       sqlite3_step(s) == SQLITE_ROW &&
       std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok") == 0;
  sqlite3_finalize(s);
  sqlite3_close(db);
  return ok;
}

TEST_F(EngineStateTest, ASaveKilledAtAnyMomentLeavesOneWholeSave) {
  // The fixed seed repeats the same delays on each run, though where a kill lands in a save still
  // depends on scheduling.
  std::mt19937 random(20261222);
  for (uint32_t round = 1; round <= 30; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      // The child never leaves this loop, so it cannot run the parent's checks or teardown; only
      // the kill ends it. Round 3 counts up from 300000, which tells its saves from those of
      // earlier rounds as long as a round makes fewer than 100000.
      for (uint32_t n = round * 100000;; ++n) {
        SetEngineFor(engine, n);
        SaveState(engine);
        if (ready[1] >= 0) {
          // One save is in; from here on the kill may land anywhere.
          (void)!write(ready[1], "s", 1);
          close(ready[1]);
          ready[1] = -1;
        }
      }
    }
    // With the parent's write end closed, a child that dies before its first save makes the read
    // return 0 and fail the test instead of blocking forever.
    close(ready[1]);
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    close(ready[0]);
    // Waits from 0 to 19999 microseconds.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    kill(child, SIGKILL);
    int status = 0;
    // Once this returns the child is gone, so nothing is still writing when the store is opened
    // below.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    ASSERT_TRUE(StoreIsIntact(StoreFile()));
    DeviceStop();
    Start();
    engine = CalcEngine();
    RestoreState(engine);
    // The child reported only after its first save returned, so that save or a later one must be
    // there.
    ASSERT_GE(engine.shownValue, round * 100000.0) << "the first save of this round was lost";
    // Cur supplies n and the other values are worked out from it. Cur from save 300001 beside
    // InMemory from save 300000 would fail the next line.
    auto n = uint32_t(engine.shownValue);
    EXPECT_EQ(engine.memoryValue, -double(n));
    EXPECT_EQ(engine.entering, int32_t(n & 1));
    EXPECT_EQ(engine.pointEntered, int32_t((n >> 1) & 1));
    EXPECT_EQ(engine.fractionStarted, int32_t((n >> 2) & 1));
    EXPECT_EQ(engine.memoryHeld, 1);
  }
}

}  // namespace
