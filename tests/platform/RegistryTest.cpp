// HKEY_CURRENT_USER on its SQLite file: key and value naming, the query protocol and
// its error codes, transactions made durable by flush and close, and what happens to
// a store that is damaged or cannot be written.
#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Device.h"
#include "platform/Registry.h"
#include "support/RegistryBytes.h"
#include "support/StoreWriteLock.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives empty Bytes rather than an error, so a comparison against its
// result says nothing about whether the file exists.
Bytes ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The old content goes entirely, so a shorter one leaves no tail of the longer. The stream closes
// on return, which puts the bytes in the file before the caller starts a device on it.
void WriteFileBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Files written beyond limit bytes fail (as on a full disk) while it lasts.
class FileSizeLimit {
 public:
  // By default SIGXFSZ ends the process. Ignored, it lets the write return an error instead, which
  // is what a full disk looks like to SQLite. The signal is dealt with before the limit is
  // lowered.
  explicit FileSizeLimit(rlim_t limit) : previous_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit tight = saved_;
    // Just the soft limit is lowered. The hard one stays as it was, so a process without
    // privileges may raise the soft limit again in the destructor.
    tight.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &tight);
  }
  // Undone in reverse order: the limit is lifted first, so there is no moment when a tight limit
  // meets the restored signal action.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  // A copy would restore the limit and the signal action a second time, perhaps while another
  // limit is in force.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  void (*previous_)(int);
  rlimit saved_{};
};

// Each test starts with a device running on a store of its own. A test may stop the device,
// prepare files and start it again, so SetUp's run is only the default beginning.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(StorePath()); }

  void TearDown() override {
    // Some tests have stopped the device themselves by now, so DeviceStop has to bear being called
    // with no run in progress.
    DeviceStop();
    std::error_code ignored;
    // The write-protection test takes away the right to write in this folder, and without that
    // right its files could not be deleted afterwards. The error_code form keeps a failure here
    // from throwing.
    fs::permissions(dir_.Path(), fs::perms::owner_all, ignored);
  }

  fs::path StorePath() const { return dir_.Path() / "registry.sqlite3"; }

  // An empty path asks for an in-memory store. DeviceStart is expected to succeed even when the
  // file is damaged or out of reach; the tests look for the complaint around the first registry
  // call after it. A failed ASSERT returns from Start only, and the calling test goes on.
  void Start(const fs::path& file) {
    DeviceConfig config;
    config.host = HostKind::Headless;
    config.registryFile = file.string();
    ASSERT_TRUE(DeviceStart(config));
  }

  // A new device run on the same file: the store is closed and opened again.
  void Restart() {
    DeviceStop();
    Start(StorePath());
  }

  // Opens the key when it exists and makes it otherwise; disposition tells which. Success is
  // expected here, so tests of a refused creation call RegCreateKeyExW directly. The caller closes
  // the handle.
  HKEY Create(const char16_t* path, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, disposition),
              ERROR_SUCCESS);
    return key;
  }

  // For empty bytes data() may be null, so a null pointer with size 0 has to be accepted, while a
  // null pointer with size 4 is refused.
  static LONG Set(HKEY key, const char16_t* name, DWORD type, const Bytes& bytes) {
    return RegSetValueExW(key, name, 0, type, bytes.data(), DWORD(bytes.size()));
  }

  // The stored type and bytes, or the error of the query.
  static LONG Get(HKEY key, const char16_t* name, DWORD* type, Bytes* bytes) {
    DWORD size = 0;
    LONG result = RegQueryValueExW(key, name, nullptr, type, nullptr, &size);
    if (result != ERROR_SUCCESS) return result;
    bytes->assign(size, 0);
    return RegQueryValueExW(key, name, nullptr, type, bytes->data(), &size);
  }

  // The value as another process sees it: committed data only.
  std::vector<Bytes> CommittedValues() {
    std::vector<Bytes> values;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(StorePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT data FROM entries ORDER BY id", -1, &s, nullptr),
              SQLITE_OK);
    while (s && sqlite3_step(s) == SQLITE_ROW) {
      auto* p = static_cast<const BYTE*>(sqlite3_column_blob(s, 0));
      // SQLite's blob pointer holds only until the next step, so the bytes are copied at once. An
      // empty blob gives a null pointer and length 0, which is still a valid empty range.
      values.emplace_back(p, p + sqlite3_column_bytes(s, 0));
    }
    // The statement goes before the connection, because sqlite3_close refuses to close while a
    // statement is open. Finalizing a null statement does nothing.
    sqlite3_finalize(s);
    sqlite3_close(db);
    return values;
  }

  // SQL run by another connection, as another process would run it.
  void ChangeElsewhere(const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(StorePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  // Values whose key is not in the store.
  int OrphanValues() {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(StorePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM entries WHERE key NOT IN (SELECT id FROM keys)",
                       -1, &s, nullptr);
    // A failed query gives -1, so it cannot pass for the expected count of 0.
    int count = s && sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return count;
  }

  // The name has to begin with the prefix, which is what rfind at position 0 checks. Names with
  // "-wal" are left out, so a log moved along with its store does not count as a second store.
  std::vector<fs::path> SetAsideFiles() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir_.Path()))
      if (entry.path().filename().string().rfind("registry.sqlite3.corrupt-", 0) == 0 &&
          entry.path().filename().string().find("-wal") == std::string::npos)
        found.push_back(entry.path());
    return found;
  }

  // GoogleTest makes a new fixture object for each test, so the folder is new each time and no
  // store carries over from one test to the next.
  TempFolder dir_{"vexo-registry"};
};

TEST_F(RegistryTest, EverySpellingOfAPathNamesOneKey) {
  DWORD disposition = 0;
  HKEY key = Create(u"\\Software\\Tarnwell\\Vexo Calculator", &disposition);
  EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
  ASSERT_EQ(Set(key, u"SkinFolder", REG_SZ, TextBytes(u"\\Skins")), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  // The spellings differ in letter case and in leading, doubled and trailing backslashes; none of
  // these may make a new key.
  for (const char16_t* spelling :
       {u"Software\\Tarnwell\\Vexo Calculator", u"\\\\SOFTWARE\\\\tarnwell\\Vexo calculator\\",
        u"software\\Tarnwell\\VEXO CALCULATOR\\\\"}) {
    // The trace narrows each char16_t to a char, which is enough because these paths are plain
    // ASCII.
    SCOPED_TRACE(std::string(spelling, spelling + std::char_traits<char16_t>::length(spelling)));
    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, spelling, 0, KEY_ALL_ACCESS, &again), ERROR_SUCCESS);
    DWORD type = 0;
    Bytes bytes;
    EXPECT_EQ(Get(again, u"skinfolder", &type, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(bytes, TextBytes(u"\\Skins"));
    RegCloseKey(again);
    // Creating through the same spelling must report an existing key. Had the spelling been taken
    // as a new path, the disposition would say so even though the call succeeds.
    again = Create(spelling, &disposition);
    EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
    RegCloseKey(again);
  }

  // The keys above were made too, and a key opened below one is the same key.
  HKEY parent = nullptr;
  // Only the full path was ever created, so opening its middle part shows that the keys on the way
  // were made with it.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Tarnwell", 0, KEY_ALL_ACCESS, &parent),
            ERROR_SUCCESS);
  HKEY child = nullptr;
  ASSERT_EQ(RegOpenKeyExW(parent, u"vexo calculator", 0, KEY_ALL_ACCESS, &child), ERROR_SUCCESS);
  DWORD type = 0;
  Bytes bytes;
  EXPECT_EQ(Get(child, u"SkinFolder", &type, &bytes), ERROR_SUCCESS);
  RegCloseKey(child);
  RegCloseKey(parent);

  HKEY missing = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Elsewhere", 0, KEY_ALL_ACCESS, &missing),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing, nullptr);
}

TEST_F(RegistryTest, ValueNamesIgnoreCaseAndKeepTheirFirstSpellingAndPlace) {
  HKEY key = Create(u"Software\\Test");
  ASSERT_EQ(Set(key, u"FileType", REG_SZ, TextBytes(u"gif")), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"Cur", REG_BINARY, Bytes(8, 1)), ERROR_SUCCESS);
  // Hits the value stored as "FileType": the data becomes png, while the name stays as first
  // written and the value stays ahead of "Cur".
  ASSERT_EQ(Set(key, u"FILETYPE", REG_SZ, TextBytes(u"png")), ERROR_SUCCESS);

  struct Expected {
    std::u16string name;
    DWORD type;
    Bytes bytes;
  };
  const std::vector<Expected> expected = {{u"FileType", REG_SZ, TextBytes(u"png")},
                                          {u"Cur", REG_BINARY, Bytes(8, 1)}};
  for (DWORD i = 0; i < expected.size(); ++i) {
    char16_t name[32];
    // The count goes in as room including the NUL and comes out as length without it, so
    // "FileType" turns 32 into 8. It has to be set afresh for each call.
    DWORD chars = 32, type = 0;
    BYTE data[32];
    DWORD size = sizeof data;
    ASSERT_EQ(RegEnumValueW(key, i, name, &chars, nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name, chars), expected[i].name);
    EXPECT_EQ(type, expected[i].type);
    EXPECT_EQ(Bytes(data, data + size), expected[i].bytes);
  }
  char16_t name[32];
  DWORD chars = 32;
  // Two values have the indexes 0 and 1, so 2 is the first one past the end.
  EXPECT_EQ(RegEnumValueW(key, 2, name, &chars, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);
  chars = 3;  // "FileType" needs 9 with its NUL
  EXPECT_EQ(RegEnumValueW(key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr),
            ERROR_MORE_DATA);

  EXPECT_EQ(RegDeleteValueW(key, u"filetype"), ERROR_SUCCESS);
  // The delete just before used another spelling of this same value, so nothing is left to find.
  EXPECT_EQ(RegDeleteValueW(key, u"FileType"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(RegistryTest, QueryGivesSizesAndRefusesShortBuffers) {
  HKEY key = Create(u"Software\\Test");
  ASSERT_EQ(Set(key, u"Six", REG_BINARY, {1, 2, 3, 4, 5, 6}), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"Empty", REG_BINARY, {}), ERROR_SUCCESS);
  // A null name stores the unnamed value, which the table below asks for with an empty name.
  ASSERT_EQ(Set(key, nullptr, REG_DWORD, {9, 0, 0, 0}), ERROR_SUCCESS);

  struct Case {
    const char16_t* name;
    DWORD room;  // buffer size passed; ~0u: no buffer
    LONG result;
    DWORD sizeAfter;
    Bytes bytes;  // the buffer afterwards (room 8, filled with 0xAA first)
  };
  const BYTE F = 0xAA;
  // A buffer that is too short is left wholly untouched, not partly filled, and the size tells the
  // room needed: room 5 for "Six" gives 6. A missing value leaves the size as passed, here 8.
  const Case cases[] = {
      {u"Six", ~0u, ERROR_SUCCESS, 6, Bytes(8, F)},
      {u"Six", 8, ERROR_SUCCESS, 6, {1, 2, 3, 4, 5, 6, F, F}},
      {u"Six", 6, ERROR_SUCCESS, 6, {1, 2, 3, 4, 5, 6, F, F}},
      {u"Six", 5, ERROR_MORE_DATA, 6, Bytes(8, F)},
      {u"Empty", 8, ERROR_SUCCESS, 0, Bytes(8, F)},
      {u"", 8, ERROR_SUCCESS, 4, {9, 0, 0, 0, F, F, F, F}},  // the unnamed value
      {u"Missing", 8, ERROR_FILE_NOT_FOUND, 8, Bytes(8, F)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "room " << c.room << " sizeAfter " << c.sizeAfter);
    // The buffer really has 8 bytes whatever room is claimed, so a write past the claimed room
    // shows up as a lost 0xAA. With room 6, the last two must still be there.
    Bytes buffer(8, F);
    DWORD size = c.room == ~0u ? 0 : c.room;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, c.room == ~0u ? nullptr : buffer.data(),
                               &size),
              c.result);
    EXPECT_EQ(size, c.sizeAfter);
    EXPECT_EQ(buffer, c.bytes);
  }
  RegCloseKey(key);
}

TEST_F(RegistryTest, BadArgumentsAndHandlesGiveTheirErrorCodes) {
  HKEY key = Create(u"Software\\Test");
  const Bytes four = {1, 2, 3, 4};
  // A handle that was once valid, to show that a closed one is recognised in later calls and not
  // merely a null one.
  HKEY closed = Create(u"Software\\Closed");
  ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
  DWORD size = 4;
  BYTE data[4];

  EXPECT_EQ(RegCloseKey(closed), ERROR_INVALID_HANDLE);
  EXPECT_EQ(Set(closed, u"X", REG_DWORD, four), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExW(closed, u"X", nullptr, nullptr, data, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegFlushKey(nullptr), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegSetValueExW(key, u"X", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
  // A buffer without a size pointer is refused, since nothing tells how much it can hold.
  EXPECT_EQ(RegQueryValueExW(key, u"X", nullptr, nullptr, data, nullptr), ERROR_INVALID_PARAMETER);
  // Creating a key with nowhere to put the handle is refused as well.
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"A", 0, nullptr, 0, 0, nullptr, nullptr, nullptr),
            ERROR_INVALID_PARAMETER);

  // The limits: a value of 1 MiB and a name of 16383 characters are the largest taken.
  EXPECT_EQ(Set(key, u"Big", REG_BINARY, Bytes(1 << 20, 7)), ERROR_SUCCESS);
  // One byte above 1048576, so the pair of calls pins the limit from both sides; the two name
  // lengths below do the same.
  EXPECT_EQ(Set(key, u"Bigger", REG_BINARY, Bytes((1 << 20) + 1, 7)), ERROR_INVALID_PARAMETER);
  std::u16string longest(16383, u'n');
  EXPECT_EQ(Set(key, longest.c_str(), REG_DWORD, four), ERROR_SUCCESS);
  std::u16string tooLong(16384, u'n');
  EXPECT_EQ(Set(key, tooLong.c_str(), REG_DWORD, four), ERROR_INVALID_PARAMETER);
  // The length limit for a key's name is separate from that for a value's: 256 characters are
  // refused here, while a value name may be far longer.
  std::u16string longKey(256, u'k');
  HKEY refused = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, longKey.c_str(), 0, nullptr, 0, 0, nullptr, &refused,
                            nullptr),
            ERROR_INVALID_PARAMETER);
  // A lone surrogate has no text form in the store.
  const char16_t lone[] = {u'a', char16_t(0xD800), 0};
  EXPECT_EQ(Set(key, lone, REG_DWORD, four), ERROR_INVALID_PARAMETER);
  RegCloseKey(key);
}

TEST_F(RegistryTest, WritesBecomeVisibleTogetherAtFlushAndClose) {
  HKEY key = Create(u"Software\\Test");
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // Closing has committed the key, but a key alone adds no row to the values.
  EXPECT_TRUE(CommittedValues().empty());

  key = Create(u"Software\\Test");
  ASSERT_EQ(Set(key, u"A", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"B", REG_DWORD, {2, 0, 0, 0}), ERROR_SUCCESS);
  EXPECT_TRUE(CommittedValues().empty()) << "another process must not see half a save";
  ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  EXPECT_EQ(CommittedValues(), (std::vector<Bytes>{{1, 0, 0, 0}, {2, 0, 0, 0}}));

  ASSERT_EQ(Set(key, u"A", REG_DWORD, {3, 0, 0, 0}), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // The close commits just as the flush did, and the rewritten A is still listed before B.
  EXPECT_EQ(CommittedValues(), (std::vector<Bytes>{{3, 0, 0, 0}, {2, 0, 0, 0}}));

  // After a new run the value can come only from the file, not from anything the former run kept
  // in memory.
  Restart();
  key = Create(u"software\\test");
  DWORD type = 0;
  Bytes bytes;
  EXPECT_EQ(Get(key, u"a", &type, &bytes), ERROR_SUCCESS);
  EXPECT_EQ(bytes, (Bytes{3, 0, 0, 0}));
  EXPECT_EQ(type, DWORD(REG_DWORD));
  RegCloseKey(key);

  struct stat st {};
  ASSERT_EQ(stat(StorePath().c_str(), &st), 0);
  // The mask leaves the permission bits alone: the owner may read and write, and no one else has
  // access.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RegistryTest, EachDeviceRunUsesTheFileItIsGiven) {
  HKEY key = Create(u"Software\\Test");
  ASSERT_EQ(Set(key, u"Here", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  DeviceStop();
  // The folder "nested" does not exist yet, so opening the store has to make it, for the owner
  // only.
  Start(dir_.Path() / "nested" / "other.sqlite3");
  key = Create(u"Software\\Test");
  DWORD type = 0;
  Bytes bytes;
  EXPECT_EQ(Get(key, u"Here", &type, &bytes), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
  struct stat st {};
  ASSERT_EQ(stat((dir_.Path() / "nested").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // An in-memory store lasts one device run.
  DeviceStop();
  Start("");
  key = Create(u"Software\\Test");
  ASSERT_EQ(Set(key, u"Here", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
  RegCloseKey(key);
  DeviceStop();
  Start("");
  key = Create(u"Software\\Test");
  EXPECT_EQ(Get(key, u"Here", &type, &bytes), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);

  // Back on the first file, whose value must have outlived the runs on the other two stores.
  Restart();
  key = Create(u"Software\\Test");
  EXPECT_EQ(Get(key, u"Here", &type, &bytes), ERROR_SUCCESS);
  RegCloseKey(key);
}

// A store that cannot be read as ours is moved aside whole and a fresh one made.
TEST_F(RegistryTest, ADamagedStoreIsSetAsideAndReplaced) {
  // A real store with data, its pages then overwritten in the middle.
  HKEY key = Create(u"Software\\Test");
  // The i-th name has i trailing x's, so names that share a letter still differ: 0 gives "VA", 26
  // gives "VA" and 26 x's. With 300 bytes each, the values come to 60000 bytes and so fill many
  // pages.
  for (int i = 0; i < 200; ++i)
    Set(key, (u"V" + std::u16string(1, char16_t(u'A' + i % 26)) + std::u16string(i, u'x')).c_str(),
        REG_BINARY, Bytes(300, BYTE(i)));
  RegCloseKey(key);
  // The store must be closed before its file is read, so that what is still in the log has been
  // folded into the main file.
  DeviceStop();
  Bytes real = ReadFileBytes(StorePath());
  // Guards the offsets used below: the overwritten range ends at 4096 + 8 + 2048 = 6152 and the
  // truncated copy at 4196, both inside the file.
  ASSERT_GT(real.size(), 8192u);
  Bytes damaged = real;
  // The first 4096 bytes stay intact, so the file still begins like a proper SQLite database and
  // the damage shows only further in.
  std::memset(damaged.data() + 4096 + 8, 0x5A, 2048);

  struct Case {
    const char* what;
    Bytes content;
  };
  const Case cases[] = {
      {"not a database", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}},
      {"a database with damaged pages", damaged},
      {"a truncated database", Bytes(real.begin(), real.begin() + 4096 + 100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case expects exactly one file set aside, so those of the case before are cleared.
    for (const auto& old : SetAsideFiles()) fs::remove(old);
    // A log or shared-memory file left from the previous case belongs to another store and must
    // not be applied to the content written below. Removing a file that is not there is no error.
    fs::remove(StorePath().string() + "-wal");
    fs::remove(StorePath().string() + "-shm");
    WriteFileBytes(StorePath(), c.content);
    Start(StorePath());

    // The store is opened by the first registry call, so the capture surrounds Create and not
    // Start.
    testing::internal::CaptureStderr();
    key = Create(u"Software\\Test");
    std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("moved to"), std::string::npos) << said;
    DWORD type = 0;
    Bytes bytes;
    // "VA" was the first value of the real store, so not finding it shows a new store and not a
    // repaired one.
    EXPECT_EQ(Get(key, u"VA", &type, &bytes), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Set(key, u"Fresh", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    auto aside = SetAsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFileBytes(aside[0]), c.content) << "the damaged file is kept as it was";
    EXPECT_EQ(CommittedValues(), std::vector<Bytes>{Bytes({1, 0, 0, 0})});
    // Closes the store, so the next case can replace its file while nothing has it open.
    DeviceStop();
  }
  Start(StorePath());
}

TEST_F(RegistryTest, AFolderInThePlaceOfTheStoreIsSetAside) {
  DeviceStop();
  // The folder has content, so the check at the end can tell that it was moved whole and not
  // emptied or made anew.
  fs::create_directories(StorePath() / "inside");
  Start(StorePath());
  testing::internal::CaptureStderr();
  HKEY key = Create(u"Software\\Test");
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("moved to"), std::string::npos) << said;
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  auto aside = SetAsideFiles();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(fs::is_directory(aside[0] / "inside"));
  EXPECT_TRUE(fs::is_regular_file(StorePath()));
}

TEST_F(RegistryTest, SomeoneElsesDatabaseIsNeitherUsedNorMoved) {
  DeviceStop();
  fs::path foreign = dir_.Path() / "foreign.sqlite3";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
  // A perfectly valid SQLite database that merely holds other tables, which sets it apart from the
  // damaged files: it must be refused without being moved.
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes(text); INSERT INTO notes VALUES('mine');", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  Bytes before = ReadFileBytes(foreign);
  Start(foreign);

  testing::internal::CaptureStderr();
  HKEY key = nullptr;
  // Called directly because Create would count the expected refusal as a failure.
  LONG result = RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, nullptr, 0, 0, nullptr,
                                &key, nullptr);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(result, ERROR_SUCCESS);
  EXPECT_NE(said.find("not a settings store"), std::string::npos) << said;
  // Compared byte for byte, so even adding a table or changing a header setting would show.
  EXPECT_EQ(ReadFileBytes(foreign), before);
}

// A store that cannot be written: every write fails, the program goes on.
TEST_F(RegistryTest, AStoreThatCannotBeMadeRefusesEveryOpening) {
  DeviceStop();
  // A regular file stands where the store's folder should be. Unlike missing permissions, this
  // stops the superuser too.
  WriteFileBytes(dir_.Path() / "plain-file", {'x'});
  Start(dir_.Path() / "plain-file" / "registry.sqlite3");
  testing::internal::CaptureStderr();
  HKEY key = nullptr;
  EXPECT_NE(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, nullptr, 0, 0, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(key, nullptr);
  // No key could be opened, so the write goes to the root handle. This second failing call is what
  // gives the single line of output its meaning.
  EXPECT_NE(RegSetValueExW(HKEY_CURRENT_USER, u"X", 0, REG_DWORD, Bytes(4).data(), 4),
            ERROR_SUCCESS);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1)
      << "said once, not at every call: " << said;
}

TEST_F(RegistryTest, AWriteProtectedStoreIsReadButNotWritten) {
  HKEY key = Create(u"Software\\Test");
  ASSERT_EQ(Set(key, u"Kept", REG_DWORD, {5, 0, 0, 0}), ERROR_SUCCESS);
  RegCloseKey(key);
  DeviceStop();
  fs::permissions(StorePath(), fs::perms::owner_read);
  // The folder stays readable and searchable, but no file can be created in it, so SQLite cannot
  // put a log beside the store either.
  fs::permissions(dir_.Path(), fs::perms::owner_read | fs::perms::owner_exec);

  // Runs either in this process or in the forked child, so it starts and stops a device of its
  // own.
  auto checks = [&] {
    Start(StorePath());
    // Asks for full access and still succeeds, since the key exists and nothing has to be written.
    // The refusal comes at Set, and for a key that would have to be made.
    HKEY readable = Create(u"Software\\Test");
    ASSERT_NE(readable, nullptr);
    DWORD type = 0;
    Bytes bytes;
    EXPECT_EQ(Get(readable, u"Kept", &type, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(bytes, (Bytes{5, 0, 0, 0}));
    EXPECT_EQ(Set(readable, u"Kept", REG_DWORD, {6, 0, 0, 0}), ERROR_ACCESS_DENIED);
    RegCloseKey(readable);
    HKEY missing = nullptr;
    EXPECT_NE(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\New", 0, nullptr, 0, 0, nullptr,
                              &missing, nullptr),
              ERROR_SUCCESS);
    DeviceStop();
  };
  if (geteuid() != 0) return checks();

  // File permissions do not bind the superuser: the checks run as nobody.
  const uid_t nobody = 65534;
  // The permissions set above are for the owner only, so nobody must own both the folder and the
  // store to be able to read them.
  ASSERT_EQ(chown(dir_.Path().c_str(), nobody, nobody), 0);
  ASSERT_EQ(chown(StorePath().c_str(), nobody, nobody), 0);
  // The device is stopped at this point, so no open SQLite connection is carried across the fork.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The groups and the group id go first, because after setuid the process no longer has the
    // right to change them.
    if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(2);
    checks();
    // Failures noted in the child stay in its memory; only the exit code reaches the parent. _exit
    // also keeps the child from running the exit handlers it inherited or going on with the
    // remaining tests.
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child ended by a signal has no exit status, so this comes before the status is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not become nobody; 1: a check failed (see above)";
  Start(StorePath());
}

// A full disk, made with the file size limit: the commit fails, is reported by the
// flush, and what was stored before stays intact.
TEST_F(RegistryTest, AFailedCommitIsReportedAndLosesNothingStoredBefore) {
  HKEY key = Create(u"Software\\Test");
  ASSERT_EQ(Set(key, u"Kept", REG_DWORD, {5, 0, 0, 0}), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  LONG flushed = ERROR_SUCCESS;
  {
    // 256 KiB cannot take the 900 KiB value written below, yet that value is under the 1 MiB
    // limit, so it is not refused for its size alone.
    FileSizeLimit tight(256 * 1024);
    key = Create(u"Software\\Test");
    LONG wrote = Set(key, u"Kept", REG_DWORD, {6, 0, 0, 0});
    if (wrote == ERROR_SUCCESS) wrote = Set(key, u"Huge", REG_BINARY, Bytes(900 * 1024, 1));
    // The lack of room may show while a value is being set or only at the commit, so the first
    // error met is the one kept.
    flushed = wrote == ERROR_SUCCESS ? RegFlushKey(key) : wrote;
    // Closed while the limit still holds; a close after it could find room and commit what was
    // meant to fail.
    RegCloseKey(key);
  }
  EXPECT_NE(flushed, ERROR_SUCCESS);

  Restart();
  key = Create(u"Software\\Test");
  DWORD type = 0;
  Bytes bytes;
  EXPECT_EQ(Get(key, u"Kept", &type, &bytes), ERROR_SUCCESS);
  // The 6 was written in the same transaction as "Huge", so it is lost with it and the earlier 5
  // stands.
  EXPECT_EQ(bytes, (Bytes{5, 0, 0, 0}));
  EXPECT_EQ(Get(key, u"Huge", &type, &bytes), ERROR_FILE_NOT_FOUND);
  // And the store works again once there is room.
  EXPECT_EQ(Set(key, u"Kept", REG_DWORD, {7, 0, 0, 0}), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// A connection does not write a value again with the bytes it last wrote; these are
// the moments after which the store may no longer hold them, so the write happens.
TEST_F(RegistryTest, AValueWrittenAgainIsStoredWhenTheStoreMayNoLongerHoldIt) {
  const struct {
    const char* what;
    const char* elsewhere;  // SQL of another connection between the two writes
    bool deleteFirst;       // RegDeleteValueW before the second write
  } cases[] = {
      {"changed by another connection", "UPDATE entries SET data = x'09000000'", false},
      {"removed with its key by another connection",
       "DELETE FROM entries; DELETE FROM keys WHERE fold = 'software\\test'", false},
      {"deleted through this connection", nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HKEY key = Create(u"Software\\Test");
    // After this the connection knows the bytes 1, 0, 0, 0 as last written, and the second Set
    // below passes the same ones.
    ASSERT_EQ(Set(key, u"A", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // Run between the close and the next opening, when the device holds no write transaction that
    // would block it.
    if (c.elsewhere) ChangeElsewhere(c.elsewhere);
    key = Create(u"Software\\Test");
    if (c.deleteFirst) {
      ASSERT_EQ(RegDeleteValueW(key, u"A"), ERROR_SUCCESS);
    }
    ASSERT_EQ(Set(key, u"A", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A skipped write would show here: as 9 after the UPDATE, and as an empty list after either
    // deletion.
    EXPECT_EQ(CommittedValues(), (std::vector<Bytes>{{1, 0, 0, 0}}));
    // When the key's row was deleted elsewhere, a key id remembered from before would leave the
    // new value attached to nothing.
    EXPECT_EQ(OrphanValues(), 0);
  }
}

TEST_F(RegistryTest, AWriteRolledBackIsWrittenAgain) {
  HKEY key = Create(u"Software\\Test");
  ASSERT_EQ(Set(key, u"Kept", REG_DWORD, {5, 0, 0, 0}), ERROR_SUCCESS);
  ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  {
    FileSizeLimit tight(256 * 1024);
    ASSERT_EQ(Set(key, u"Kept", REG_DWORD, {6, 0, 0, 0}), ERROR_SUCCESS);
    LONG wrote = Set(key, u"Huge", REG_BINARY, Bytes(900 * 1024, 1));
    // As the error may come from either call, the flush is made only when the value was accepted.
    EXPECT_NE(wrote == ERROR_SUCCESS ? RegFlushKey(key) : wrote, ERROR_SUCCESS);
  }
  EXPECT_EQ(CommittedValues(), (std::vector<Bytes>{{5, 0, 0, 0}}));
  // The same bytes as in the write that was rolled back. If they still counted as last written,
  // this Set would be skipped and 5 would remain. The handle also has to stay usable after the
  // failure.
  ASSERT_EQ(Set(key, u"Kept", REG_DWORD, {6, 0, 0, 0}), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(CommittedValues(), (std::vector<Bytes>{{6, 0, 0, 0}}));
}

// The engine's save, six values and a flush, again and again: the store's log is
// folded back into it every few saves and never grows beyond a few pages.
TEST_F(RegistryTest, TheLogStaysAFewPagesLongOverManySaves) {
  // In SQLite's log each page has a 24-byte header and the file begins with 32 bytes, so ten pages
  // of 4096 give 32 + 10 * 4120 = 41232 bytes.
  constexpr uintmax_t PageFrame = 24 + 4096, Bound = 32 + 10 * PageFrame;
  const fs::path log = StorePath().string() + "-wal";
  HKEY key = Create(u"Software\\Test");
  uintmax_t longest = 0;
  for (int save = 0; save < 300; ++save) {
    for (const char16_t* name : {u"Cur", u"Mem", u"Op", u"Pend", u"Flags", u"Entry"}) {
      // The fill wraps after 255, but two saves in a row still differ, so no write is skipped as
      // unchanged. The first byte then tells the six names apart.
      Bytes value(8, BYTE(save));
      value[0] = BYTE(name[0]);
      ASSERT_EQ(Set(key, name, REG_BINARY, value), ERROR_SUCCESS);
    }
    ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    // Measured after each flush while the store is open, since closing the last connection folds
    // the log away. file_size throws if there is no log.
    longest = std::max(longest, fs::file_size(log));
  }
  RegCloseKey(key);
  EXPECT_LE(longest, Bound);
}

// The names a key lists, in its order.
std::vector<std::u16string> Names(HKEY key) {
  std::vector<std::u16string> names;
  char16_t name[64];
  for (DWORD i = 0, chars = 64;
       RegEnumValueW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
       ++i, chars = 64)
    names.emplace_back(name);
  return names;
}

// While another process holds the write lock, a save waits for it once, briefly; its
// changes are held, seen by this process's reads and enumeration, and land together,
// the newest of each, on the device's timer once the lock is let go. Before, every
// write waited 5 s and failed.
TEST_F(RegistryTest, ChangesMadeWhileAnotherProcessHoldsTheLockAreHeldSeenAndLandOnTheTimer) {
  HKEY key = Create(u"Software\\Test");
  ASSERT_EQ(Set(key, u"A", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"B", REG_DWORD, {2, 0, 0, 0}), ERROR_SUCCESS);
  // Commits both values and ends the write transaction; otherwise the lock below could not be
  // obtained.
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  StoreWriteLock lock(StorePath().string());
  ASSERT_TRUE(lock.Held());

  auto before = std::chrono::steady_clock::now();
  key = Create(u"Software\\Test");
  EXPECT_EQ(Set(key, u"A", REG_DWORD, {3, 0, 0, 0}), ERROR_SUCCESS);
  // The same value as "A" in another case, so of 3 and 4 only the newer 4 may be kept.
  EXPECT_EQ(Set(key, u"a", REG_DWORD, {4, 0, 0, 0}), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key, u"B"), ERROR_SUCCESS);
  EXPECT_EQ(Set(key, u"C", REG_DWORD, {5, 0, 0, 0}), ERROR_SUCCESS);
  EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // The bound covers four changes, a flush and a close together, so a wait repeated at each call
  // would exceed it.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));

  key = Create(u"Software\\Test");
  DWORD type = 0;
  Bytes bytes;
  EXPECT_EQ(Get(key, u"A", &type, &bytes), ERROR_SUCCESS);
  EXPECT_EQ(bytes, (Bytes{4, 0, 0, 0}));
  EXPECT_EQ(Get(key, u"B", &type, &bytes), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Names(key), (std::vector<std::u16string>{u"A", u"C"}));
  // The file still has the old state, so what was just read came from the held changes laid over
  // it.
  EXPECT_EQ(CommittedValues(), (std::vector<Bytes>{{1, 0, 0, 0}, {2, 0, 0, 0}}));
  RegCloseKey(key);

  lock.Release();
  // No registry call comes between the release and the check, so it is the timer run by the pump
  // that does the writing.
  DevicePump(1000, nullptr);
  // A has its new bytes in its old place, B is gone, and C follows.
  EXPECT_EQ(CommittedValues(), (std::vector<Bytes>{{4, 0, 0, 0}, {5, 0, 0, 0}}));
}

// The end of a device run waits for the lock at most a second more, lands the held
// changes when it is let go meanwhile, and says so when it is not.
TEST_F(RegistryTest, TheEndOfARunWaitsBrieflyForTheLockToLandWhatIsHeld) {
  for (bool letGo : {true, false}) {
    SCOPED_TRACE(letGo ? "let go meanwhile" : "held on");
    Restart();
    HKEY key = Create(u"Software\\Test");
    // Made and committed before the lock is taken, so that only the value has to be held back.
    RegCloseKey(key);
    // On the heap so that it can be destroyed before the committed values are read, also in the
    // round where it is not released.
    auto lock = std::make_unique<StoreWriteLock>(StorePath().string());
    ASSERT_TRUE(lock->Held());
    key = Create(u"Software\\Test");
    ASSERT_EQ(Set(key, u"A", REG_DWORD, {letGo ? BYTE(6) : BYTE(7), 0, 0, 0}), ERROR_SUCCESS);
    RegCloseKey(key);
    // DeviceStop blocks this thread while it waits, so another has to let go. After 300 ms that
    // falls well within the second it may wait.
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      if (letGo) lock->Release();
    });
    testing::internal::CaptureStderr();
    auto before = std::chrono::steady_clock::now();
    DeviceStop();
    auto took = std::chrono::steady_clock::now() - before;
    std::string said = testing::internal::GetCapturedStderr();
    // The thread uses the lock and the loop variable by reference, so it has to finish before the
    // lock is destroyed and the round ends.
    release.join();
    lock.reset();
    // The second of waiting plus half a second of allowance for a slow machine.
    EXPECT_LT(took, std::chrono::milliseconds(1500));
    // The 6 landed in the first run; the 7 of the second never does.
    EXPECT_EQ(CommittedValues(), (std::vector<Bytes>{{6, 0, 0, 0}}));
    // The message must appear exactly when the lock was kept: in the first round its presence is
    // the failure, in the second its absence.
    EXPECT_EQ(said.find("were not saved") != std::string::npos, !letGo) << said;
  }
}

}  // namespace
