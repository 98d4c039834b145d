// HKEY_CURRENT_USER on SQLite. One connection per store file, opened at the first
// registry call and replaced when the configured file changes (or is replaced on
// disk, or the process forked). Every key handle holds on to the store it was opened
// on, so a key opened before a change keeps working until it is closed.
//
// Writes do not commit one by one: the first write after a commit opens a
// transaction, and RegFlushKey or RegCloseKey commits it with a synchronous WAL
// write. Saving the engine (six values, a flush, a close) is therefore one durable
// commit, all or nothing, and a reader in another process sees either the old six
// values or the new six.
//
// Each connection remembers what it knows the store holds: the ids of the keys it
// found or made and the values it wrote. A value written again unchanged is then
// not rewritten (the stored bytes are already those), and a key opened again is not
// looked up again. The commit of any other connection changes the store's
// data_version and a rolled-back transaction loses the writes it held; either makes
// the connection forget all it knew.

#include "platform/Registry.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/Device.h"
#include "platform/src/OwnFiles.h"
#include "platform/src/RuntimeParts.h"
#include "platform/UserFolders.h"

namespace {

// Limits of the store, as on the device: longer names or bigger values are refused
// with ERROR_INVALID_PARAMETER rather than stored.
constexpr size_t MaxValueNameChars = 16383;
constexpr size_t MaxKeyNameChars = 255;
constexpr size_t MaxKeyDepth = 512;
constexpr DWORD MaxValueBytes = 1u << 20;
constexpr int BusyTimeoutMs = 5000;
// "VEXO": marks a database as ours, so that a --registry pointing at some other
// program's database is refused instead of being written into or set aside.
constexpr int ApplicationId = 0x5645584F;
// Values up to this size are remembered once written; settings are far smaller, and
// a big value is rarely written twice the same.
constexpr DWORD MaxKnownValueBytes = 256;

// Case folding for names: ASCII, Latin-1, Greek and Cyrillic capitals. The device
// folds more scripts; names in this program are ASCII.
char16_t FoldUnit(char16_t c) {
  if (c >= u'A' && c <= u'Z') return char16_t(c + 32);
  if (c < 0xC0) return c;
  if (c <= 0xDE && c != 0xD7) return char16_t(c + 32);
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return char16_t(c + 32);
  if (c >= 0x410 && c <= 0x42F) return char16_t(c + 32);
  if (c >= 0x400 && c <= 0x40F) return char16_t(c + 80);
  return c;
}

std::u16string Fold(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) c = FoldUnit(c);
  return out;
}

// Names are stored as text, so a lone surrogate (which has no UTF-8 form) is refused.
bool WellFormed(std::u16string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

// Reads a NUL-terminated name, giving up past the longest name the store takes.
bool ReadName(LPCWSTR name, size_t limit, std::u16string& out) {
  out.clear();
  if (!name) return true;  // the key's default (unnamed) value
  for (size_t i = 0; name[i]; ++i) {
    if (i >= limit) return false;
    out.push_back(name[i]);
  }
  return WellFormed(out);
}

// "\Software\\Tarnwell\" and "Software\Tarnwell" name the same key.
bool NormalizePath(std::u16string_view path, std::u16string& out) {
  out.clear();
  size_t depth = 0;
  size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == u'\\') ++i;
    size_t start = i;
    while (i < path.size() && path[i] != u'\\') ++i;
    if (i == start) break;
    if (i - start > MaxKeyNameChars || ++depth > MaxKeyDepth) return false;
    if (!out.empty()) out.push_back(u'\\');
    out.append(path.substr(start, i - start));
  }
  return WellFormed(out);
}

enum class OpenOutcome { Ok, Corrupt, Unusable };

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

struct StoredValue {
  DWORD type = 0;
  std::vector<BYTE> bytes;
};

// What the store holds as far as this connection knows: key ids by folded path and
// values by key id and folded name, each as committed or as written in the open
// transaction.
struct KnownContent {
  std::unordered_map<std::u16string, int64_t> keys;
  std::map<std::pair<int64_t, std::u16string>, StoredValue> values;

  void Forget() {
    keys.clear();
    values.clear();
  }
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

LONG ErrorFromSqlite(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW: return ERROR_SUCCESS;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return ERROR_ACCESS_DENIED;
    case SQLITE_NOMEM: return ERROR_OUTOFMEMORY;
    default: return ERROR_REGISTRY_IO_FAILED;
  }
}

bool IsCorruption(int rc) {
  int primary = rc & 0xFF;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

OpenOutcome Classify(int rc) {
  return IsCorruption(rc) ? OpenOutcome::Corrupt : OpenOutcome::Unusable;
}

// mkdir -p for the store's folder; the folders it makes are private to the user.
bool MakeParentFolders(const std::string& file) {
  size_t slash = file.rfind('/');
  if (slash == std::string::npos || slash == 0) return true;
  std::string folder = file.substr(0, slash);
  for (size_t i = 1; i <= folder.size(); ++i) {
    if (i != folder.size() && folder[i] != '/') continue;
    std::string part = folder.substr(0, i);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string UriFor(const std::string& path, const char* query) {
  std::string uri = "file:";
  for (char c : path) {
    if (c == '?' || c == '#' || c == '%') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
      uri += buf;
    } else {
      uri += c;
    }
  }
  return uri + "?" + query;
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// The first row's first column of a one-row query, as text; false on an error.
int QueryText(sqlite3* db, const char* sql, std::string& out) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(s);
  out.clear();
  if (rc == SQLITE_ROW) {
    if (const unsigned char* t = sqlite3_column_text(s, 0)) out = reinterpret_cast<const char*>(t);
    rc = SQLITE_OK;
  } else if (rc == SQLITE_DONE) {
    rc = SQLITE_OK;
  }
  sqlite3_finalize(s);
  return rc;
}

const char* const Schema =
    "CREATE TABLE IF NOT EXISTS keys("
    "  id INTEGER PRIMARY KEY,"
    "  path TEXT NOT NULL,"
    "  fold TEXT NOT NULL UNIQUE);"
    "CREATE TABLE IF NOT EXISTS entries("
    "  id INTEGER PRIMARY KEY,"
    "  key INTEGER NOT NULL REFERENCES keys(id),"
    "  name TEXT NOT NULL,"
    "  fold TEXT NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  UNIQUE(key, fold));"
    "INSERT OR IGNORE INTO keys(path, fold) VALUES('', '');";

// Each step of opening a store: Ok to go on; otherwise the store is closed and why
// says what went wrong.
OpenOutcome Failed(Store& store, int rc, const char* what, std::string& why) {
  why = std::string(what) + ": " + (store.db ? sqlite3_errmsg(store.db) : sqlite3_errstr(rc));
  store.Close();
  return Classify(rc);
}

OpenOutcome Refused(Store& store, OpenOutcome outcome, const char* what, std::string& why) {
  why = what;
  store.Close();
  return outcome;
}

// Settings are the user's own: a store that group or others may read or write loses
// those bits. Only a store its owner may write is narrowed; one the owner made
// read-only is left exactly as it is found.
void NarrowMode(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
  if ((st.st_mode & S_IWUSR) && (st.st_mode & 077)) fchmod(fd, st.st_mode & 07700);
}

void NarrowModes(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !(st.st_mode & S_IWUSR)) return;
  if (int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
    NarrowMode(fd);
    close(fd);
  }
  // The WAL and its index hold the same settings; they are never followed elsewhere.
  for (const char* suffix : {"-wal", "-shm"}) {
    int fd = open((path + suffix).c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    NarrowMode(fd);
    close(fd);
  }
}

// Makes the store's folder and an empty file when there is none yet, and notes which
// file it is, so that a replaced file is noticed.
OpenOutcome PrepareFile(Store& store, std::string& why) {
  const std::string& path = store.path;
  if (!MakeParentFolders(path)) {
    why = std::string("its folder cannot be made: ") + std::strerror(errno);
    return OpenOutcome::Unusable;
  }
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) {
      why = std::string("it cannot be created: ") + std::strerror(errno);
      return OpenOutcome::Unusable;
    }
    if (fd >= 0) close(fd);
    if (stat(path.c_str(), &st) != 0) {
      why = std::string("it cannot be created: ") + std::strerror(errno);
      return OpenOutcome::Unusable;
    }
  }
  if (S_ISDIR(st.st_mode)) {
    why = "it is a folder";
    return OpenOutcome::Corrupt;
  }
  if (!S_ISREG(st.st_mode)) {
    why = "it is not a regular file";
    return OpenOutcome::Unusable;
  }
  NarrowModes(path);
  store.device = st.st_dev;
  store.inode = st.st_ino;
  return OpenOutcome::Ok;
}

// Why this user cannot write the store, or empty when nothing says so before trying.
// A WAL store needs its folder too, for the -wal and -shm beside it.
std::string WhyNotWritable(const std::string& path) {
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
    return std::string("the file: ") + std::strerror(errno);
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0)
    return std::string("its folder: ") + std::strerror(errno);
  return {};
}

// SQLite starts each connection's page cache with 20 pages at once (about 90 kB of
// heap), where the settings store reads a handful; without that first block its
// pages are allocated as they are read. Has to come before SQLite initialises.
void ConfigureSqliteOnce() {
  static const bool configured =
      sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) == SQLITE_OK;
  (void)configured;
}

int OpenConnection(Store& store, const std::string& name, int flags) {
  ConfigureSqliteOnce();
  int rc = sqlite3_open_v2(name.c_str(), &store.db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) return rc;
  sqlite3_extended_result_codes(store.db, 1);
  sqlite3_busy_timeout(store.db, BusyTimeoutMs);
  return SQLITE_OK;
}

// A store this user cannot write is read as it stands, and nothing is made beside it:
// SQLite opens a WAL database without its -shm only as immutable. A non-empty WAL
// holds the last commits, so it is read when SQLite can (its index is there).
OpenOutcome OpenReadOnly(Store& store, std::string& integrity, std::string& why) {
  const std::string& path = store.path;
  store.Close();
  store.readOnly = true;
  struct stat wal {};
  int rc = SQLITE_CANTOPEN;
  if (stat((path + "-wal").c_str(), &wal) == 0 && wal.st_size > 0) {
    rc = OpenConnection(store, UriFor(path, "mode=ro"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    if (rc == SQLITE_OK) rc = QueryText(store.db, "PRAGMA integrity_check", integrity);
    if (rc != SQLITE_OK) store.Close();
  }
  if (rc != SQLITE_OK) {
    rc = OpenConnection(store, UriFor(path, "immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    if (rc != SQLITE_OK) return Failed(store, rc, "it cannot be opened", why);
    rc = QueryText(store.db, "PRAGMA integrity_check", integrity);
  }
  if (rc != SQLITE_OK) return Failed(store, rc, "it cannot be read", why);
  return OpenOutcome::Ok;
}

// Opens the connection and reads the integrity check, which only reads: a database
// that turns out not to be ours is left exactly as it was.
OpenOutcome OpenReadable(Store& store, std::string& integrity, std::string& why) {
  bool memory = store.path.empty();
  if (!memory) {
    store.readOnlyWhy = WhyNotWritable(store.path);
    if (!store.readOnlyWhy.empty()) return OpenReadOnly(store, integrity, why);
  }
  int rc = OpenConnection(store, memory ? ":memory:" : store.path, SQLITE_OPEN_READWRITE);
  if (rc != SQLITE_OK) return Failed(store, rc, "it cannot be opened", why);
  store.readOnly = sqlite3_db_readonly(store.db, "main") == 1;
  rc = QueryText(store.db, "PRAGMA integrity_check", integrity);
  if (rc == SQLITE_OK && !store.readOnly) return OpenOutcome::Ok;
  // Write protection, a full disk or a folder that refuses new files keep the -wal
  // and -shm from being made; the saved state is still there to read.
  int primary = rc & 0xFF;
  bool noSideFiles = primary == SQLITE_READONLY || primary == SQLITE_IOERR ||
                     primary == SQLITE_FULL || primary == SQLITE_CANTOPEN;
  if (memory || (rc != SQLITE_OK && !noSideFiles && !store.readOnly))
    return Failed(store, rc, "it cannot be read", why);
  store.readOnlyWhy = rc == SQLITE_OK ? "the file is read-only" : sqlite3_errmsg(store.db);
  return OpenReadOnly(store, integrity, why);
}

// Only a database marked as ours, or an empty one (which becomes ours), is used.
OpenOutcome CheckOwner(Store& store, std::string& why) {
  std::string id;
  int rc = QueryText(store.db, "PRAGMA application_id", id);
  if (rc != SQLITE_OK) return Failed(store, rc, "it cannot be read", why);
  if (id == std::to_string(ApplicationId)) return OpenOutcome::Ok;
  std::string tables;
  rc = QueryText(store.db, "SELECT count(*) FROM sqlite_schema", tables);
  if (rc != SQLITE_OK) return Failed(store, rc, "it cannot be read", why);
  if (id != "0" || tables != "0")
    return Refused(store, OpenOutcome::Unusable, "it is not a settings store of this program", why);
  if (!store.readOnly) {
    rc = Exec(store.db, ("PRAGMA application_id=" + std::to_string(ApplicationId)).c_str());
    if (rc != SQLITE_OK) return Failed(store, rc, "it cannot be set up", why);
  }
  return OpenOutcome::Ok;
}

OpenOutcome SetUp(Store& store, std::string& why) {
  std::string mode;
  if (!store.path.empty() && !store.readOnly) {
    int rc = QueryText(store.db, "PRAGMA journal_mode=WAL", mode);
    if (rc != SQLITE_OK) return Failed(store, rc, "it cannot be set up", why);
  }
  // Each commit reaches the disk before RegFlushKey returns.
  int rc = Exec(store.db, "PRAGMA synchronous=FULL");
  if (rc != SQLITE_OK) return Failed(store, rc, "it cannot be set up", why);
  if (!store.readOnly) {
    rc = Exec(store.db, Schema);
    if (rc != SQLITE_OK) return Failed(store, rc, "it cannot be set up", why);
  }
  return OpenOutcome::Ok;
}

OpenOutcome PrepareStatements(Store& store, std::string& why) {
  struct {
    sqlite3_stmt** target;
    const char* sql;
  } const statements[] = {
      {&store.findKey, "SELECT id FROM keys WHERE fold = ?1"},
      {&store.insertKey, "INSERT INTO keys(path, fold) VALUES(?1, ?2)"},
      {&store.findValue, "SELECT type, data FROM entries WHERE key = ?1 AND fold = ?2"},
      {&store.putValue,
       "INSERT INTO entries(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
       "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data"},
      {&store.deleteValue, "DELETE FROM entries WHERE key = ?1 AND fold = ?2"},
      {&store.nthValue,
       "SELECT name, type, data FROM entries WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2"},
      {&store.begin, "BEGIN IMMEDIATE"},
      {&store.commit, "COMMIT"},
      {&store.rollback, "ROLLBACK"},
      {&store.version, "PRAGMA data_version"},
  };
  for (const auto& s : statements) {
    int rc = sqlite3_prepare_v3(store.db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.target, nullptr);
    // Tables that exist with other columns: damaged, or made by hand.
    if (rc != SQLITE_OK) {
      why = std::string("its tables are not as expected: ") + sqlite3_errmsg(store.db);
      bool mendable = !store.readOnly;  // a write-protected store is not ours to replace
      store.Close();
      return mendable ? OpenOutcome::Corrupt : OpenOutcome::Unusable;
    }
  }
  return OpenOutcome::Ok;
}

OpenOutcome FindRoot(Store& store, std::string& why) {
  Use find(store.findKey);
  sqlite3_bind_text16(*find, 1, u"", 0, SQLITE_STATIC);
  int rc = sqlite3_step(*find);
  if (rc != SQLITE_ROW) {
    why = "its root key is missing";
    store.Close();
    return rc == SQLITE_DONE ? OpenOutcome::Corrupt : Classify(rc);
  }
  store.rootId = sqlite3_column_int64(*find, 0);
  return OpenOutcome::Ok;
}

// Opens and checks the database of store.path; on anything but Ok the store is
// left closed and why says what went wrong.
OpenOutcome TryOpen(Store& store, std::string& why) {
  store.Close();
  store.readOnly = false;
  store.readOnlyWhy.clear();
  if (!store.path.empty())
    if (OpenOutcome o = PrepareFile(store, why); o != OpenOutcome::Ok) return o;
  std::string integrity;
  if (OpenOutcome o = OpenReadable(store, integrity, why); o != OpenOutcome::Ok) return o;
  if (integrity != "ok")
    return Refused(store, OpenOutcome::Corrupt, "it fails its integrity check", why);
  for (auto step : {CheckOwner, SetUp, PrepareStatements, FindRoot})
    if (OpenOutcome o = step(store, why); o != OpenOutcome::Ok) return o;
  return OpenOutcome::Ok;
}

std::string Timestamp() {
  time_t now = time(nullptr);
  struct tm utc {};
  gmtime_r(&now, &utc);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &utc);
  return buf;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// registry.sqlite3 -> registry.sqlite3.corrupt-20261222T063000Z, with its WAL beside
// it: a stale -wal left behind would be replayed into the fresh database.
bool SetAside(const std::string& path, std::string& aside, std::string& why) {
  std::string base = path + ".corrupt-" + Timestamp();
  aside = base;
  for (int n = 2; Exists(aside) || Exists(aside + "-wal"); ++n)
    aside = base + "-" + std::to_string(n);
  if (rename(path.c_str(), aside.c_str()) != 0) {
    why = std::string("it cannot be moved aside: ") + std::strerror(errno);
    return false;
  }
  std::string wal = path + "-wal";
  if (Exists(wal) && rename(wal.c_str(), (aside + "-wal").c_str()) != 0) unlink(wal.c_str());
  unlink((path + "-shm").c_str());
  return true;
}

std::shared_ptr<Store> OpenStore(const std::string& path) {
  auto store = std::make_shared<Store>();
  store->path = path;
  store->pid = getpid();
  std::string why;
  OpenOutcome outcome = TryOpen(*store, why);
  if (outcome == OpenOutcome::Corrupt) {
    std::string aside, moveWhy;
    if (SetAside(path, aside, moveWhy)) {
      std::string again;
      outcome = TryOpen(*store, again);
      if (outcome == OpenOutcome::Ok) {
        std::fprintf(stderr,
                     "vexocalc: the settings store %s could not be used (%s); it was moved to %s "
                     "and a fresh one was made\n",
                     path.c_str(), why.c_str(), aside.c_str());
        return store;
      }
      why = again;
    } else {
      why += "; " + moveWhy;
    }
  }
  if (outcome == OpenOutcome::Ok && store->readOnly) {
    // Said once for each file, however often it is opened again.
    static auto* told = new std::unordered_set<std::string>;
    if (told->insert(path).second)
      std::fprintf(stderr,
                   "vexocalc: the settings store %s cannot be written (%s); it is read as it "
                   "stands and settings will not be saved\n",
                   path.c_str(), store->readOnlyWhy.c_str());
  }
  if (outcome != OpenOutcome::Ok)
    std::fprintf(
        stderr, "vexocalc: the settings store %s cannot be used (%s); settings will not be saved\n",
        path.empty() ? "(in memory)" : path.c_str(), why.c_str());
  return store;
}

bool SameFile(const Store& store) {
  if (store.path.empty() || !store.db) return true;
  struct stat st {};
  return stat(store.path.c_str(), &st) == 0 && st.st_dev == store.device &&
         st.st_ino == store.inode;
}

struct Registry {
  std::shared_ptr<Store> current;
  std::unordered_set<RegKeyObject*> keys;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // outlives every static destructor
  return *registry;
}

void DropCurrent(Registry& r) {
  if (r.current && r.current->pid != getpid()) {
    // A forked child must not touch its parent's connection, not even to close it.
    static auto* inherited = new std::vector<std::shared_ptr<Store>>;
    inherited->push_back(std::move(r.current));
  }
  r.current.reset();
}

std::shared_ptr<Store> CurrentStore() {
  Registry& r = TheRegistry();
  const std::string wanted = StoreFileInUse(DeviceConfiguration().registryFile);
  if (r.current && r.current->pid == getpid() && r.current->path == wanted && SameFile(*r.current))
    return r.current;
  DropCurrent(r);
  r.current = OpenStore(wanted);
  return r.current;
}

}  // namespace

struct RegKeyObject {
  std::shared_ptr<Store> store;
  int64_t id = 0;
  std::u16string path;  // normalised, as first created
};

namespace {

// The store and key id a handle stands for; HKEY_CURRENT_USER is the root key of
// the current store.
bool Resolve(HKEY key, std::shared_ptr<Store>& store, int64_t& id, std::u16string& path) {
  if (key == HKEY_CURRENT_USER) {
    store = CurrentStore();
    id = store->rootId;
    path.clear();
    return store->db != nullptr;
  }
  if (!key || !TheRegistry().keys.count(key)) return false;
  store = key->store;
  id = key->id;
  path = key->path;
  return store->db != nullptr;
}

// The store and key id behind a key handed to a value call: ERROR_INVALID_HANDLE
// for a handle that is not an open key, ERROR_REGISTRY_IO_FAILED when its store is gone.
LONG ValueKey(HKEY key, std::shared_ptr<Store>& store, int64_t& id) {
  if (key != HKEY_CURRENT_USER && (!key || !TheRegistry().keys.count(key)))
    return ERROR_INVALID_HANDLE;
  std::u16string path;
  return Resolve(key, store, id, path) ? ERROR_SUCCESS : ERROR_REGISTRY_IO_FAILED;
}

// Whether what the connection knows is what the store holds now: within its own
// transaction, and always for a store in memory, which no other connection reaches.
bool KnowsTheStore(const Store& store) { return store.inTransaction || store.path.empty(); }

// Forgets what the connection knew when another connection has committed since the
// last look, or when the look fails.
void ForgetIfChangedElsewhere(Store& store) {
  if (store.path.empty()) return;
  Use version(store.version);
  int64_t now = -1;
  if (sqlite3_step(*version) == SQLITE_ROW) now = sqlite3_column_int64(*version, 0);
  if (now != -1 && now == store.dataVersion) return;
  store.known.Forget();
  store.dataVersion = now;
}

LONG BeginWrite(Store& store) {
  if (!store.db) return ERROR_REGISTRY_IO_FAILED;
  if (store.readOnly) return ERROR_ACCESS_DENIED;
  if (store.inTransaction) return ERROR_SUCCESS;
  int rc = sqlite3_step(*Use(store.begin));
  if (rc != SQLITE_DONE) return ErrorFromSqlite(rc);
  store.inTransaction = true;
  // No other connection can commit while this transaction is open.
  ForgetIfChangedElsewhere(store);
  return ERROR_SUCCESS;
}

// A failed statement may have rolled the whole transaction back (a full disk does).
LONG EndWriteStep(Store& store, int rc) {
  if (rc == SQLITE_DONE || rc == SQLITE_OK) return ERROR_SUCCESS;
  store.known.Forget();
  if (sqlite3_get_autocommit(store.db)) store.inTransaction = false;
  return ErrorFromSqlite(rc);
}

LONG Commit(Store& store) {
  if (!store.db || !store.inTransaction) return ERROR_SUCCESS;
  store.inTransaction = false;
  if (sqlite3_step(*Use(store.commit)) == SQLITE_DONE) return ERROR_SUCCESS;
  store.known.Forget();
  if (!sqlite3_get_autocommit(store.db)) sqlite3_step(*Use(store.rollback));
  return ERROR_REGISTRY_IO_FAILED;
}

void BindText(sqlite3_stmt* s, int index, const std::u16string& text) {
  sqlite3_bind_text16(s, index, text.data(), int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
}

std::u16string ColumnText(sqlite3_stmt* s, int column) {
  auto* data = static_cast<const char16_t*>(sqlite3_column_text16(s, column));
  int bytes = sqlite3_column_bytes16(s, column);
  return data ? std::u16string(data, size_t(bytes) / sizeof(char16_t)) : std::u16string();
}

// Looks a key up by its normalised path, making it (and the keys above it) when
// asked to. created reports whether the key itself was new.
LONG FindKey(Store& store, const std::u16string& path, bool create, int64_t& id, bool& created) {
  created = false;
  auto& knownKeys = store.known.keys;
  if (auto known = knownKeys.find(Fold(path)); known != knownKeys.end()) {
    id = known->second;
    return ERROR_SUCCESS;
  }
  std::u16string prefix;
  size_t pos = 0;
  for (;;) {
    size_t next = path.find(u'\\', pos);
    prefix = path.substr(0, next);
    std::u16string fold = Fold(prefix);
    bool found = false;
    {
      Use find(store.findKey);
      BindText(*find, 1, fold);
      int rc = sqlite3_step(*find);
      if (rc == SQLITE_ROW) {
        found = true;
        id = sqlite3_column_int64(*find, 0);
      } else if (rc != SQLITE_DONE) {
        return ErrorFromSqlite(rc);
      }
    }
    if (!found) {
      if (!create) return ERROR_FILE_NOT_FOUND;
      if (LONG err = BeginWrite(store)) return err;
      Use insert(store.insertKey);
      BindText(*insert, 1, prefix);
      BindText(*insert, 2, fold);
      if (LONG err = EndWriteStep(store, sqlite3_step(*insert))) return err;
      id = sqlite3_last_insert_rowid(store.db);
      if (next == std::u16string::npos) created = true;
    }
    if (next == std::u16string::npos) {
      knownKeys.emplace(std::move(fold), id);
      return ERROR_SUCCESS;
    }
    pos = next + 1;
  }
}

LONG OpenKey(HKEY root, LPCWSTR subKey, bool create, HKEY* result, DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::u16string raw;
  if (!ReadName(subKey, MaxKeyDepth * (MaxKeyNameChars + 1), raw)) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<Store> store;
  int64_t baseId = 0;
  std::u16string basePath;
  if (root != HKEY_CURRENT_USER && (!root || !TheRegistry().keys.count(root)))
    return ERROR_INVALID_HANDLE;
  if (!Resolve(root, store, baseId, basePath)) return ERROR_REGISTRY_IO_FAILED;
  std::u16string path;
  if (!NormalizePath(basePath + u"\\" + raw, path)) return ERROR_INVALID_PARAMETER;
  int64_t id = 0;
  bool created = false;
  if (!KnowsTheStore(*store)) ForgetIfChangedElsewhere(*store);
  if (LONG err = FindKey(*store, path, create, id, created)) return err;
  auto* key = new RegKeyObject{store, id, path};
  TheRegistry().keys.insert(key);
  *result = key;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

// Copies a stored value out the way RegQueryValueExW and RegEnumValueW both do.
LONG CopyOut(DWORD storedType, const void* bytes, DWORD storedSize, DWORD* type, BYTE* data,
             DWORD* size) {
  if (type) *type = storedType;
  if (!data) {
    if (size) *size = storedSize;
    return ERROR_SUCCESS;
  }
  DWORD room = *size;
  *size = storedSize;
  if (room < storedSize) return ERROR_MORE_DATA;
  if (storedSize) std::memcpy(data, bytes, storedSize);
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegCreateKeyExW(HKEY root, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, void*, HKEY* result,
                     DWORD* disposition) {
  return OpenKey(root, subKey, true, result, disposition);
}

LONG RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD, REGSAM, HKEY* result) {
  return OpenKey(root, subKey, false, result, nullptr);
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<Store> store;
  int64_t id = 0;
  if (LONG err = ValueKey(key, store, id)) return err;
  std::u16string valueName;
  if (!ReadName(name, MaxValueNameChars, valueName)) return ERROR_FILE_NOT_FOUND;
  Use find(store->findValue);
  sqlite3_bind_int64(*find, 1, id);
  BindText(*find, 2, Fold(valueName));
  int rc = sqlite3_step(*find);
  if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
  if (rc != SQLITE_ROW) return ErrorFromSqlite(rc);
  auto storedType = DWORD(sqlite3_column_int64(*find, 0));
  const void* bytes = sqlite3_column_blob(*find, 1);
  auto storedSize = DWORD(sqlite3_column_bytes(*find, 1));
  return CopyOut(storedType, bytes, storedSize, type, data, size);
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (!data && size) return ERROR_INVALID_PARAMETER;
  if (size > MaxValueBytes) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<Store> store;
  int64_t id = 0;
  if (LONG err = ValueKey(key, store, id)) return err;
  std::u16string valueName;
  if (!ReadName(name, MaxValueNameChars, valueName)) return ERROR_INVALID_PARAMETER;
  // What the connection knows is what the store holds once it has the write lock; a
  // store in memory, which no other connection reaches, needs no transaction for a
  // value it already holds.
  if (!KnowsTheStore(*store))
    if (LONG err = BeginWrite(*store)) return err;
  auto& knownValues = store->known.values;
  auto knownName = std::make_pair(id, Fold(valueName));
  auto known = knownValues.find(knownName);
  if (known != knownValues.end() && known->second.type == type &&
      std::equal(known->second.bytes.begin(), known->second.bytes.end(), data, data + size))
    return ERROR_SUCCESS;  // stored already, byte for byte
  if (LONG err = BeginWrite(*store)) return err;
  Use put(store->putValue);
  sqlite3_bind_int64(*put, 1, id);
  BindText(*put, 2, valueName);
  BindText(*put, 3, knownName.second);
  sqlite3_bind_int64(*put, 4, type);
  if (size)
    sqlite3_bind_blob(*put, 5, data, int(size), SQLITE_TRANSIENT);
  else
    sqlite3_bind_zeroblob(*put, 5, 0);
  if (LONG err = EndWriteStep(*store, sqlite3_step(*put))) return err;
  if (size <= MaxKnownValueBytes)
    knownValues.insert_or_assign(std::move(knownName), StoredValue{type, {data, data + size}});
  else if (known != knownValues.end())
    knownValues.erase(known);
  return ERROR_SUCCESS;
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name) {
  std::shared_ptr<Store> store;
  int64_t id = 0;
  if (LONG err = ValueKey(key, store, id)) return err;
  std::u16string valueName;
  if (!ReadName(name, MaxValueNameChars, valueName)) return ERROR_FILE_NOT_FOUND;
  DWORD type = 0;
  if (LONG err = RegQueryValueExW(key, name, nullptr, &type, nullptr, nullptr)) return err;
  if (LONG err = BeginWrite(*store)) return err;
  auto knownName = std::make_pair(id, Fold(valueName));
  Use remove(store->deleteValue);
  sqlite3_bind_int64(*remove, 1, id);
  BindText(*remove, 2, knownName.second);
  if (LONG err = EndWriteStep(*store, sqlite3_step(*remove))) return err;
  store->known.values.erase(knownName);
  return ERROR_SUCCESS;
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, DWORD* nameChars, DWORD*, DWORD* type,
                   BYTE* data, DWORD* size) {
  if (!name || !nameChars || (data && !size)) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<Store> store;
  int64_t id = 0;
  if (LONG err = ValueKey(key, store, id)) return err;
  Use nth(store->nthValue);
  sqlite3_bind_int64(*nth, 1, id);
  sqlite3_bind_int64(*nth, 2, index);
  int rc = sqlite3_step(*nth);
  if (rc == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
  if (rc != SQLITE_ROW) return ErrorFromSqlite(rc);
  std::u16string valueName = ColumnText(*nth, 0);
  if (*nameChars <= valueName.size()) {
    *nameChars = DWORD(valueName.size());
    return ERROR_MORE_DATA;
  }
  std::memcpy(name, valueName.c_str(), (valueName.size() + 1) * sizeof(char16_t));
  *nameChars = DWORD(valueName.size());
  auto storedType = DWORD(sqlite3_column_int64(*nth, 1));
  const void* bytes = sqlite3_column_blob(*nth, 2);
  auto storedSize = DWORD(sqlite3_column_bytes(*nth, 2));
  return CopyOut(storedType, bytes, storedSize, type, data, size);
}

LONG RegFlushKey(HKEY key) {
  if (key == HKEY_CURRENT_USER) return Commit(*CurrentStore());
  if (!key || !TheRegistry().keys.count(key)) return ERROR_INVALID_HANDLE;
  return Commit(*key->store);
}

LONG RegCloseKey(HKEY key) {
  if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  if (!key || !TheRegistry().keys.erase(key)) return ERROR_INVALID_HANDLE;
  LONG result = Commit(*key->store);
  delete key;
  return result;
}

void ResetRegistry() {
  Registry& r = TheRegistry();
  if (!r.current) return;
  // Keys still open keep the store alive (and commit it) until they are closed.
  if (r.current->pid == getpid()) Commit(*r.current);
  DropCurrent(r);
}

std::string DefaultRegistryFile() {
  if (const char* file = std::getenv("VEXOCALC_REGISTRY"); file && *file) return file;
  std::string config = UserConfigFolder();
  return config.empty() ? config : config + "/vexocalc/registry.sqlite3";
}
