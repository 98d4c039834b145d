// The settings store as it may be found: damaged, someone else's, locked, read-only,
// on a full disk, or holding values of the wrong type. The program always starts,
// sets aside only what it cannot use, and never loses a state it saved.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "reliability/Program.h"
#include "support/StoreWriteLock.h"

namespace fs = std::filesystem;

namespace {

constexpr char Show[] = "display\nmemory\n";
constexpr char Saved[] = "42.\n1\n";  // after "type 42m"

// GoogleTest builds a new fixture object for each test, so box_ is new each time and no store
// carries over from one test to the next. Within a test, state passes between runs of the program
// only through the store file in the box.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { box_.InstallBundledSkin(); }

  // A store whose last save left 42 in the display and in the memory.
  void SaveFortyTwo() {
    // The script is passed as the text after the arguments. The 42 is typed and m puts it in the
    // memory, so both halves of the saved state are set by one line.
    RunResult r = box_.Headless({"--script", "-"}, "type 42m\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A second run must already read 42 back, otherwise the later checks would be comparing
    // against a state that was never saved. ASSERT needs a void function and ends only this
    // helper, not the calling test.
    ASSERT_EQ(Shown(), Saved);
  }

  // Starts the program again, so what it returns has come from the store and not from an earlier
  // process. It uses EXPECT because ASSERT cannot be used in a function that returns a value.
  std::string Shown(RunOptions options = {}) {
    RunResult r = box_.Headless({"--script", "-"}, Show, options);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
  }

  // Finds the stores that were moved away, by the mark in their names, in the folder of the live
  // store. A moved -wal is left out so that one damaged store counts as one. Directory order is
  // unspecified, so callers use index 0 only after checking that the size is 1.
  std::vector<std::string> SetAside() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(fs::path(box_.Store()).parent_path()))
      if (entry.path().filename().string().find(".corrupt-") != std::string::npos &&
          entry.path().extension() != ".sqlite3-wal")
        found.push_back(entry.path().string());
    return found;
  }

  Sandbox box_;
};

std::string IntegrityOf(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    // The column text belongs to the statement and has been copied into result by now. Finalizing
    // a null statement does nothing, so this also serves a failed prepare.
    sqlite3_finalize(s);
  }
  // Closed even when the open failed, because SQLite may hand back a handle that must be released
  // in that case too.
  sqlite3_close(db);
  return result;
}

TEST_F(StoreTest, DamagedStoreIsSetAsideKeptWholeAndReplaced) {
  SaveFortyTwo();
  // Every page after the header overwritten: the schema and the values are gone.
  std::string bytes = ReadFile(box_.Store());
  // Makes sure the main file holds more than 4096 bytes to damage, rather than having the saved
  // content only in the -wal that is removed below.
  ASSERT_GT(bytes.size(), 4096u);
  // A fixed seed gives the same damage on each run, so a failure can be repeated.
  std::mt19937 random(7);
  // The SQLite header is the first 100 bytes, 0 to 99. Leaving it whole means the file still looks
  // like a database at first sight, and the damage shows only when its content is read.
  for (size_t i = 100; i < bytes.size(); ++i) bytes[i] = char(random());
  WriteFile(box_.Store(), bytes);
  // A -wal left here could supply good copies of pages and hide the damage. Removing a file that
  // does not exist is no error.
  fs::remove(box_.Store() + "-wal");

  RunResult r = box_.Headless({"--script", "-"}, "display\ntype 7\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Only display prints, and it runs before the 7 is typed, so this line shows the starting value.
  // It is 0 and not 42 because nothing could be read from the damaged file.
  EXPECT_EQ(r.out, "0.\n");
  EXPECT_NE(r.err.find("moved to"), std::string::npos) << r.err;
  std::vector<std::string> aside = SetAside();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadFile(aside[0]), bytes) << "the damaged store must be kept as it was";
  // The fresh store works: the 7 typed after the damage was found is back.
  EXPECT_EQ(Shown(), "7.\n0\n");
  // The run inside Shown must accept the fresh store. If it took that for damaged as well, a
  // second file would be here.
  EXPECT_EQ(SetAside().size(), 1u);
}

// Unlike the test above, the first 100 bytes are noise too, so the file fails already as a
// database and not only in its pages.
TEST_F(StoreTest, FileThatIsNoDatabaseIsSetAside) {
  std::string junk(10000, '\0');
  std::mt19937 random(3);
  for (char& c : junk) c = char(random());
  WriteFile(box_.Store(), junk);
  RunResult r = box_.Headless({"--script", "-"}, "type 5\ndisplay\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "5.\n");
  ASSERT_EQ(SetAside().size(), 1u);
  EXPECT_EQ(ReadFile(SetAside()[0]), junk);
  // The 5 came back in a new process, so the run that found the junk also made a working store and
  // saved into it. The memory flag is 0 because nothing was put in the memory.
  EXPECT_EQ(Shown(), "5.\n0\n");
}

// A sound SQLite file with a table of some other program is a third case: not damaged, yet not
// usable. The program must run without saving, and neither move the file nor change a byte of it.
TEST_F(StoreTest, AnotherProgramsDatabaseIsLeftAlone) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(box_.Store().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE mail(id INTEGER); INSERT INTO mail VALUES(1);", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  // Closed before the bytes are read and the program starts, so that the test's own connection has
  // no part in what is compared.
  sqlite3_close(db);
  std::string before = ReadFile(box_.Store());

  RunResult r = box_.Headless({"--script", "-"}, "type 5\ndisplay\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "5.\n");
  EXPECT_NE(r.err.find("not a settings store"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(box_.Store()), before);
  EXPECT_TRUE(SetAside().empty());
}

// The lock is held by this process for the whole run of the program. The program must give up
// waiting, work without the store, and leave it in place for the next run.
TEST_F(StoreTest, StoreLockedByAnotherProcessIsWaitedForThenLeftAlone) {
  SaveFortyTwo();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(box_.Store().c_str(), &db), SQLITE_OK);
  // An exclusive lock in WAL mode keeps out readers too.
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                         "CREATE TABLE holder(x); INSERT INTO holder VALUES(1);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);

  RunResult r = box_.Headless({"--script", "-"}, "type 9\ndisplay\n");
  // The wait has to have a limit: the lock is released only after the run has ended, so a program
  // that waited for it without end would be stopped by the time limit.
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "9.\n");
  EXPECT_NE(r.err.find("will not be saved"), std::string::npos) << r.err;

  // The transaction must end well, which also shows that the program did not disturb the process
  // that held the lock.
  ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  // With locking_mode=EXCLUSIVE the lock outlives the COMMIT and goes only when the connection
  // closes. IntegrityOf and Shown below could not read the store before that.
  sqlite3_close(db);
  EXPECT_TRUE(SetAside().empty()) << "a busy store is not a damaged one";
  EXPECT_EQ(IntegrityOf(box_.Store()), "ok");
  // The 42 is back and the 9 typed during the lock is not. The store now also has the table
  // holder, so an extra table must not make it count as another program's.
  EXPECT_EQ(Shown(), Saved);
}

// A settings command, the sqlite3 shell or a backup holding the write lock at the
// start: the saved state is read at once (reading needs no write), and what the run
// changed lands when the lock is let go before its end. Before, the start waited 5 s,
// showed 0 and saved nothing; `settings get` waited as long and read nothing.
TEST_F(StoreTest, StartWhileAnotherProcessHoldsTheWriteLockReadsTheSavedStateAndSavesOnceFree) {
  SaveFortyTwo();
  StoreWriteLock lock(box_.Store());
  ASSERT_TRUE(lock.Held());

  RunOptions get;
  get.args = {"settings", "--registry", box_.Store(), "get", "IsMem"};
  RunResult read = box_.Run(get);
  EXPECT_EQ(read.exitCode, 0) << read.err;
  EXPECT_EQ(read.out, "1\n");
  EXPECT_LT(read.seconds, 1.5);

  std::thread release([&lock] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    lock.Release();
  });
  RunResult r = box_.Headless({"--script", "-"}, std::string(Show) + "type c7\n");
  release.join();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, Saved) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_LT(r.seconds, 2.5);
  EXPECT_EQ(Shown(), "7.\n1\n") << "the run's last state landed once the lock was let go";
}

// ---- Stores this user cannot write, and stores others could read ----

struct Protection {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  fs::perms folder;
  fs::perms file;
};

// Adds a parameter to the existing fixture, so these tests keep box_, SaveFortyTwo and the other
// helpers of StoreTest.
class ReadOnlyStoreTest : public StoreTest, public ::testing::WithParamInterface<Protection> {};

// Sorted because a directory is listed in no fixed order and two vectors are equal only when their
// items match position by position.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Counts occurrences, overlapping ones included, since the search resumes one character after the
// last hit: "aa" is found twice in "aaa". Counting "\n" gives the number of lines in a message.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_P(ReadOnlyStoreTest, ShowsTheSavedStateSaysOnceItWillNotSaveAndWritesNothing) {
  // A user such as root may write whatever the modes say, and the test would then prove nothing.
  if (!PermissionsCanApply()) GTEST_SKIP() << "file modes cannot be made to apply to this user";
  SaveFortyTwo();
  std::string folder = fs::path(box_.Store()).parent_path().string();
  std::string before = ReadFile(box_.Store());
  fs::permissions(box_.Store(), GetParam().file);
  fs::permissions(folder, GetParam().folder);
  auto time = fs::last_write_time(box_.Store());
  // Taken after the save and the mode changes, so the comparison after the run shows only what the
  // read-only run did to the folder.
  std::vector<std::string> names = Listing(folder);

  RunOptions readOnly;
  readOnly.permissionsApply = true;
  // The sum 42 + 1 = 43 shows that the restored value is a working operand and not just text on
  // the display.
  RunResult r = box_.Headless({"--script", "-"}, "display\nmemory\ntype +1=\ndisplay\n", readOnly);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "42.\n1\n43.\n") << r.err;
  EXPECT_EQ(Count(r.err, "settings will not be saved"), 1u) << r.err;
  // Exactly one line end: the warning and its reason stand in a single line, and nothing else is
  // reported.
  EXPECT_EQ(Count(r.err, "\n"), 1u) << r.err;
  EXPECT_NE(r.err.find("cannot be written"), std::string::npos) << r.err;
  RecordProperty("seconds", std::to_string(r.seconds));

  EXPECT_EQ(Listing(folder), names) << "no -wal, -shm or other file is made beside it";
  EXPECT_EQ(fs::status(box_.Store()).permissions(), GetParam().file);
  EXPECT_EQ(fs::last_write_time(box_.Store()), time);
  // The modes are opened again only after the checks that depend on them, and before the last run,
  // which uses the store in the normal way.
  fs::permissions(folder, fs::perms::owner_all);
  fs::permissions(box_.Store(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadFile(box_.Store()), before);
  EXPECT_TRUE(SetAside().empty());
  // Still 42 and not the 43 that the read-only run ended with.
  EXPECT_EQ(Shown(), Saved);
}

constexpr fs::perms Owner = fs::perms::owner_all;
// The execute bit stays so that files in the folder can still be reached. Without the write bit no
// new file can be made there, which rules out a -wal or -shm even beside a writable store.
constexpr fs::perms OwnerReadOnly = fs::perms::owner_read | fs::perms::owner_exec;
constexpr fs::perms ReadWrite = fs::perms::owner_read | fs::perms::owner_write;
constexpr fs::perms Read = fs::perms::owner_read;
constexpr fs::perms ReadByAll =
    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

// ReadOnlyFolder is the subtle case: the store itself has mode 0600 and only the folder stands in
// the way. The names end up in the tests' names, as in Modes/ReadOnlyStoreTest with
// /ReadOnlyFolder at the end.
INSTANTIATE_TEST_SUITE_P(
    Modes, ReadOnlyStoreTest,
    ::testing::Values(Protection{"ReadOnlyFolder", OwnerReadOnly, ReadWrite},
                      Protection{"ReadOnlyFolderAndFile", OwnerReadOnly, Read},
                      Protection{"ReadOnlyFile", Owner, Read},
                      // Not the user's to narrow: a store made read-only keeps its mode.
                      Protection{"ReadOnlyFileForAll", Owner, ReadByAll}),
    [](const ::testing::TestParamInfo<Protection>& info) { return std::string(info.param.name); });

fs::perms ModeOf(const std::string& path) { return fs::status(path).permissions(); }

TEST_F(StoreTest, StoreOthersCouldReadIsNarrowedToItsOwnerWithItsWal) {
  SaveFortyTwo();
  // An open connection keeps the -wal and -shm in place while the program runs.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(box_.Store().c_str(), &db), SQLITE_OK);
  // SQLite opens the database file lazily, so opening alone would not make the -wal and -shm.
  // Reading a table does.
  ASSERT_EQ(sqlite3_exec(db, "SELECT count(*) FROM entries", nullptr, nullptr, nullptr), SQLITE_OK);
  const fs::perms open = ReadWrite | fs::perms::group_read | fs::perms::others_read;
  for (const char* suffix : {"", "-wal", "-shm"}) {
    ASSERT_TRUE(FileExists(box_.Store() + suffix)) << suffix;
    // Sets mode 0664 on the three files: 0644 from open, plus group write. The program has to
    // bring them to 0600.
    fs::permissions(box_.Store() + suffix, open | fs::perms::group_write);
  }

  RunResult r = box_.Headless({"--script", "-"}, "display\ntype c7\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "42.\n");
  // Narrowing the modes is done silently, unlike the cases where saving is impossible.
  EXPECT_EQ(r.err, "");
  for (const char* suffix : {"", "-wal", "-shm"})
    EXPECT_EQ(ModeOf(box_.Store() + suffix), ReadWrite) << suffix;
  // Closed only after the modes are checked, because the last connection to close normally removes
  // the -wal and -shm.
  sqlite3_close(db);
  EXPECT_EQ(Shown(), "7.\n1\n") << "the narrowed store is still written";
}

TEST_F(StoreTest, FullDiskKeepsTheLastStateThatFitted) {
  SaveFortyTwo();
  RunOptions full;
  full.fileSize = 1024;  // the store is larger: no page of it, nor of its WAL, can be written
  RunResult r = box_.Headless({"--script", "-"}, "display\nmemory\ntype c123456\ndisplay\n", full);
  // The run must not have been ended by a signal. On POSIX systems, writing past a process's file
  // size limit raises SIGXFSZ, which by default would end it.
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, std::string(Saved) + "123456.\n")
      << "the saved state is read even when it cannot be written";
  EXPECT_NE(r.err.find("will not be saved"), std::string::npos) << r.err;
  // The failed writes must not leave a half-written page behind. The next line then checks that
  // the old 42 is what remains, not the 123456.
  EXPECT_EQ(IntegrityOf(box_.Store()), "ok");
  EXPECT_EQ(Shown(), Saved);
}

// ---- Values of the wrong type, size or kind ----

// A value as another program may have left it: any type, any bytes.
struct Raw {
  const char* name;
  int type;  // 1 text, 3 raw bytes, 4 32-bit
  // Two digits per byte, in the order the bytes are stored. Doubles are little-endian:
  // "0000000000002940" is 0x4029000000000000, which is 1.5625 times 8, or 12.5.
  const char* hex;
};

struct StoredValue {
  const char* name;
  // Written over the values of a one-key run. Those not named here keep what that run saved.
  std::vector<Raw> values;
  const char* out;  // display, show, memory, recall, display
};

// Changes one row of the store directly, past the program's own checks, so a value can have a type
// and size the program would not write itself.
void Store(const std::string& store, const Raw& value) {
  std::string bytes;
  // Takes the digits in pairs, so "29" becomes the byte 41. The loop stops at the end of the text
  // or at a single digit left over.
  for (const char* h = value.hex; h[0] && h[1]; h += 2)
    bytes += char(std::stoi(std::string(h, 2), nullptr, 16));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE entries SET type = ?1, data = ?2 WHERE name = ?3", -1,
                               &s, nullptr),
            SQLITE_OK);
  sqlite3_bind_int(s, 1, value.type);
  sqlite3_bind_blob(s, 2, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(s, 3, value.name, -1, SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
  // UPDATE adds no row. A name that is not in the store would change nothing, and the case would
  // then quietly test the default value.
  EXPECT_EQ(sqlite3_changes(db), 1) << value.name;
  sqlite3_finalize(s);
  sqlite3_close(db);
}

// Stands apart from StoreTest: it has its own parameter type and makes its Sandbox inside the test
// body.
class StoredValueTest : public ::testing::TestWithParam<StoredValue> {};

TEST_P(StoredValueTest, RestoresByTheRulesAndNeverShowsNan) {
  Sandbox box;
  box.InstallBundledSkin();
  // One saved key: all six values exist.
  ASSERT_EQ(box.Headless({"--keys", "c"}).exitCode, 0);
  for (const Raw& value : GetParam().values) Store(box.Store(), value);
  // The r recalls the memory, which gives 0 when none is held. The c5 at the end shows that
  // clearing brings the program back to normal whatever the stored value did.
  RunResult r =
      box.Headless({"--script", "-"}, "display\nshow\nmemory\ntype r\ndisplay\ntype c5\ndisplay\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, GetParam().out);
  for (const char* word : {"nan", "NaN", "inf"})
    EXPECT_EQ(r.out.find(word), std::string::npos) << word;
}

// The same numbers as the Windows registry types REG_SZ, REG_BINARY and REG_DWORD.
constexpr int Sz = 1, Binary = 3, Dword = 4;
constexpr char Untouched[] = "0.\n0.\n0\n0.\n5.\n";
// The first two lines name the error and give its message. The recall does not end the error, so
// the fourth line names it again; the c in c5 does.
constexpr char TooLarge[] = "BigNumberError.\nResult too large\n0\nBigNumberError.\n5.\n";

// Cur and InMemory count only with exactly eight bytes, whatever their type. CurAsDword holds 12
// in four bytes and so reads as nothing. CurLargestDouble is finite but still too large to show.
// In FlagsOfAnyValue the bytes 2840 and 0840 at the end give 12 and 3, and the flag 2 adds no
// second point to "12.".
INSTANTIATE_TEST_SUITE_P(
    Values, StoredValueTest,
    ::testing::Values(
        StoredValue{
            "TwelveAndAHalf", {{"Cur", Binary, "0000000000002940"}}, "12.5\n12.5\n0\n0.\n5.\n"},
        StoredValue{"CurNan", {{"Cur", Binary, "000000000000F87F"}}, Untouched},
        StoredValue{"CurNegativeNan", {{"Cur", Binary, "010000000000F8FF"}}, Untouched},
        // Too big to show: the overflow error, which clear ends.
        StoredValue{"CurInfinity", {{"Cur", Binary, "000000000000F07F"}}, TooLarge},
        StoredValue{"CurMinusInfinity", {{"Cur", Binary, "000000000000F0FF"}}, TooLarge},
        StoredValue{"CurLargestDouble", {{"Cur", Binary, "FFFFFFFFFFFFEF7F"}}, TooLarge},
        StoredValue{"CurTooShort", {{"Cur", Binary, "00002940"}}, Untouched},
        StoredValue{"CurTooLong", {{"Cur", Binary, "000000000000294000"}}, Untouched},
        StoredValue{"CurEmpty", {{"Cur", Binary, ""}}, Untouched},
        // Eight bytes under another type are still the value's eight bytes.
        StoredValue{
            "CurEightBytesAsText", {{"Cur", Sz, "0000000000002940"}}, "12.5\n12.5\n0\n0.\n5.\n"},
        StoredValue{"CurAsDword", {{"Cur", Dword, "0C000000"}}, Untouched},
        StoredValue{"MemoryNan",
                    {{"IsMem", Dword, "01000000"}, {"InMemory", Binary, "000000000000F8FF"}},
                    "0.\n0.\n1\n0.\n5.\n"},
        StoredValue{"MemoryInfinityRecalled",
                    {{"IsMem", Dword, "01000000"}, {"InMemory", Binary, "000000000000F07F"}},
                    "0.\n0.\n1\nBigNumberError.\n5.\n"},
        // A flag of more than four bytes reads as its default, 0.
        StoredValue{
            "MemoryFlagTooLong",
            {{"IsMem", Binary, "0100000000000000"}, {"InMemory", Binary, "0000000000002940"}},
            Untouched},
        // Fewer than four bytes: what they hold, 0x31 here, is the flag.
        StoredValue{"MemoryFlagTwoBytesOfText",
                    {{"IsMem", Sz, "3100"}, {"InMemory", Binary, "0000000000002940"}},
                    "0.\n0.\n1\n12.5\n5.\n"},
        // Any non-zero flag counts as set.
        StoredValue{"FlagsOfAnyValue",
                    {{"Cur", Binary, "0000000000002840"},
                     {"2", Dword, "FFFFFFFF"},
                     {"IsMem", Dword, "07000000"},
                     {"InMemory", Binary, "0000000000000840"}},
                    "12.\n12.\n1\n3.\n5.\n"},
        StoredValue{"SmallestDenormal",
                    {{"Cur", Binary, "0100000000000000"}},
                    "4.94065646e-324\n4.9406564e-324\n0\n0.\n5.\n"}),
    [](const ::testing::TestParamInfo<StoredValue>& info) { return std::string(info.param.name); });

}  // namespace
