// The store file's life: a connection to one SQLite file, opened, checked and set
// up, and a file that cannot be used set aside for a fresh one. The registry calls
// (Registry.cpp) work on the Store this gives them and never open a file themselves.
#pragma once

#include <sqlite3.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Types.h"

// Resets a statement when a call is done with it, so no read transaction stays open
// between calls (it would hold back checkpoints and other processes' snapshots).
class Use {
 public:
  explicit Use(sqlite3_stmt* s) : stmt_(s) {}
  ~Use() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  sqlite3_stmt* operator*() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_;
};

// How long a call waits for another connection's lock before it fails. A write
// waits less (Registry.cpp): its value is held until the lock is let go.
constexpr int BusyTimeoutMs = 5000;

struct KnownValue {
  DWORD type = 0;
  std::vector<BYTE> bytes;
};

// What the store holds as far as this connection knows: key ids by folded path and
// values by key id and folded name, each as committed or as written in the open
// transaction.
struct KnownContent {
  std::unordered_map<std::u16string, int64_t> keys;
  std::map<std::pair<int64_t, std::u16string>, KnownValue> values;

  void Forget() {
    keys.clear();
    values.clear();
  }
};

// A change written while another process holds the store's write lock: kept, and
// seen by this process's reads, until it lands. A later change of the same value
// takes its place, so the newest wins.
struct HeldChange {
  int64_t key = 0;
  std::u16string name;  // as written
  std::u16string fold;
  bool removed = false;
  DWORD type = 0;
  std::vector<BYTE> bytes;
};

struct Store {
  std::string path;
  pid_t pid = 0;
  dev_t device = 0;
  ino_t inode = 0;
  sqlite3* db = nullptr;
  bool readOnly = false;
  std::string readOnlyWhy;  // what keeps this user from writing it
  bool inTransaction = false;
  int64_t rootId = 0;
  int64_t dataVersion = 0;  // PRAGMA data_version when known was last checked
  KnownContent known;
  std::vector<HeldChange> held;  // in the order first held
  // A save waits for another process's write lock once: set when a write or a
  // commit waited for it since a key was last opened.
  bool waitedForLock = false;
  sqlite3_stmt* findKey = nullptr;
  sqlite3_stmt* insertKey = nullptr;
  sqlite3_stmt* findValue = nullptr;
  sqlite3_stmt* putValue = nullptr;
  sqlite3_stmt* deleteValue = nullptr;
  sqlite3_stmt* nthValue = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* version = nullptr;

  Store() = default;
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  ~Store() { Close(); }

  void Close() {
    known.Forget();
    if (!db) return;
    if (inTransaction) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    inTransaction = false;
    for (sqlite3_stmt** s : {&findKey, &insertKey, &findValue, &putValue, &deleteValue, &nthValue,
                             &begin, &commit, &rollback, &version}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    sqlite3_close(db);
    db = nullptr;
  }
};

// The store of that file ("" for one in memory), opened and checked; a corrupt file
// is set aside and a fresh one made, said once on stderr. When it cannot be used at
// all the store comes back closed (db null) and the calls on it fail.
std::shared_ptr<Store> OpenStore(const std::string& path);
// False when the file at the store's path is no longer the one it opened.
bool SameFile(const Store& store);
