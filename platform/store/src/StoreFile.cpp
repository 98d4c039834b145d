#include "platform/store/src/StoreFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unordered_set>

#include "platform/core/src/StderrLine.h"
#include "platform/DeviceConfig.h"

namespace {

// "VEXO": marks a database as ours, so that a --registry pointing at some other
// program's database is refused instead of being written into or set aside.
constexpr int ApplicationId = 0x5645584F;

enum class OpenOutcome { Ok, Corrupt, Unusable };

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
    "  UNIQUE(key, fold));";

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
// pages are allocated as they are read. Nor does a connection get its lookaside
// (100 slots of 1,200 bytes, every one written when the connection opens): the
// store's few statements run as fast with malloc. Has to come before SQLite
// initialises.
void ConfigureSqliteOnce() {
  static const bool configured =
      sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) == SQLITE_OK &&
      sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 0, 0) == SQLITE_OK;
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
    // A save logs about a page: folded back every eight (its sync once in eight saves).
    if (rc == SQLITE_OK)
      rc = Exec(store.db, "PRAGMA wal_autocheckpoint=8; PRAGMA journal_size_limit=40960");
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

// The root key is made only when it is missing: a store that has it opens without
// a write, so another process's write lock does not keep its saved state from being
// read.
int LookUpRoot(Store& store) {
  Use find(store.findKey);
  sqlite3_bind_text16(*find, 1, u"", 0, SQLITE_STATIC);
  int rc = sqlite3_step(*find);
  if (rc == SQLITE_ROW) store.rootId = sqlite3_column_int64(*find, 0);
  return rc;
}

OpenOutcome FindRoot(Store& store, std::string& why) {
  int rc = LookUpRoot(store);
  if (rc == SQLITE_DONE && !store.readOnly) {
    rc = Exec(store.db, "INSERT INTO keys(path, fold) VALUES('', '')");
    if (rc != SQLITE_OK) return Failed(store, rc, "it cannot be set up", why);
    rc = LookUpRoot(store);
  }
  if (rc != SQLITE_ROW) {
    why = "its root key is missing";
    store.Close();
    return rc == SQLITE_DONE ? OpenOutcome::Corrupt : Classify(rc);
  }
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

}  // namespace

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
        SayOnStderr(DeviceConfiguration().names.program,
                    "the settings store %s could not be used (%s); it was moved to %s and a "
                    "fresh one was made\n",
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
      SayOnStderr(DeviceConfiguration().names.program,
                  "the settings store %s cannot be written (%s); it is read as it stands and "
                  "settings will not be saved\n",
                  path.c_str(), store->readOnlyWhy.c_str());
  }
  if (outcome != OpenOutcome::Ok)
    SayOnStderr(DeviceConfiguration().names.program,
                "the settings store %s cannot be used (%s); settings will not be saved\n",
                path.empty() ? "(in memory)" : path.c_str(), why.c_str());
  return store;
}

bool SameFile(const Store& store) {
  if (store.path.empty() || !store.db) return true;
  struct stat st {};
  return stat(store.path.c_str(), &st) == 0 && st.st_dev == store.device &&
         st.st_ino == store.inode;
}
