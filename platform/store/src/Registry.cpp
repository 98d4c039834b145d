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
//
// Another process may hold the write lock for long (a settings command, the sqlite3
// shell, a backup tool). A write then waits for it at most WriteLockWaitMs, once for
// each key opened, and is held: kept with the changes after it, which wait their
// turn, and seen by this process's reads, until they all land together at a later
// flush or close, or on the device's retry timer (RetryHeldChanges). A save thus never
// freezes the window for long, and its state is never lost while the program runs.

#include "platform/Registry.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/core/src/NameFold.h"
#include "platform/core/src/OwnFiles.h"
#include "platform/core/src/StderrLine.h"
#include "platform/DeviceConfig.h"
#include "platform/store/src/RegistryReset.h"
#include "platform/store/src/StoreFile.h"

namespace {

// Limits of the store, as on the device: longer names or bigger values are refused
// with ERROR_INVALID_PARAMETER rather than stored.
constexpr size_t MaxValueNameChars = 16383;
constexpr size_t MaxKeyNameChars = 255;
constexpr size_t MaxKeyDepth = 512;
constexpr DWORD MaxValueBytes = 1u << 20;
// Values up to this size are remembered once written; settings are far smaller, and
// a big value is rarely written twice the same.
constexpr DWORD MaxKnownValueBytes = 256;
// How long a save waits for another process's write lock before its changes are
// held, and how long the last save of a device run waits before they are given up.
constexpr int WriteLockWaitMs = 100;
constexpr int LastSaveWaitMs = 1000;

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

LONG ErrorFromSqlite(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW: return ERROR_SUCCESS;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return ERROR_ACCESS_DENIED;
    case SQLITE_NOMEM: return ERROR_OUTOFMEMORY;
    case SQLITE_BUSY: return ERROR_BUSY;
    default: return ERROR_REGISTRY_IO_FAILED;
  }
}

struct Registry {
  std::shared_ptr<Store> current;
  std::unordered_set<RegKeyObject*> keys;
  void (*heldHook)() = nullptr;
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

// Opens the write transaction, waiting at most waitMs for another process's lock.
LONG BeginWrite(Store& store, int waitMs = WriteLockWaitMs) {
  if (!store.db) return ERROR_REGISTRY_IO_FAILED;
  if (store.readOnly) return ERROR_ACCESS_DENIED;
  if (store.inTransaction) return ERROR_SUCCESS;
  sqlite3_busy_timeout(store.db, waitMs);
  int rc = sqlite3_step(*Use(store.begin));
  sqlite3_busy_timeout(store.db, BusyTimeoutMs);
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

LONG CommitTransaction(Store& store) {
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

// Puts a change into the open write transaction; a value stored already, byte for
// byte, is not written again.
LONG Apply(Store& store, const HeldChange& change) {
  auto& knownValues = store.known.values;
  auto knownName = std::make_pair(change.key, change.fold);
  if (change.removed) {
    if (LONG err = BeginWrite(store)) return err;
    Use remove(store.deleteValue);
    sqlite3_bind_int64(*remove, 1, change.key);
    BindText(*remove, 2, change.fold);
    if (LONG err = EndWriteStep(store, sqlite3_step(*remove))) return err;
    knownValues.erase(knownName);
    return ERROR_SUCCESS;
  }
  auto known = knownValues.find(knownName);
  if (known != knownValues.end() && known->second.type == change.type &&
      known->second.bytes == change.bytes)
    return ERROR_SUCCESS;  // stored already, byte for byte
  if (LONG err = BeginWrite(store)) return err;
  const auto size = DWORD(change.bytes.size());
  Use put(store.putValue);
  sqlite3_bind_int64(*put, 1, change.key);
  BindText(*put, 2, change.name);
  BindText(*put, 3, change.fold);
  sqlite3_bind_int64(*put, 4, change.type);
  if (size)
    sqlite3_bind_blob(*put, 5, change.bytes.data(), int(size), SQLITE_TRANSIENT);
  else
    sqlite3_bind_zeroblob(*put, 5, 0);
  if (LONG err = EndWriteStep(store, sqlite3_step(*put))) return err;
  if (size <= MaxKnownValueBytes)
    knownValues.insert_or_assign(std::move(knownName), KnownValue{change.type, change.bytes});
  else if (known != knownValues.end())
    knownValues.erase(known);
  return ERROR_SUCCESS;
}

HeldChange* FindHeld(Store& store, int64_t key, const std::u16string& fold) {
  for (HeldChange& change : store.held)
    if (change.key == key && change.fold == fold) return &change;
  return nullptr;
}

void Hold(Store& store, HeldChange change) {
  if (HeldChange* same = FindHeld(store, change.key, change.fold))
    *same = std::move(change);
  else
    store.held.push_back(std::move(change));
  if (auto hook = TheRegistry().heldHook) hook();
}

// Makes a change now, or holds it while another process holds the write lock or
// earlier changes wait for it: those land first, so the newest wins.
LONG ChangeOrHold(Store& store, HeldChange change) {
  if (store.held.empty()) {
    // What the connection knows is what the store holds once it has the write lock;
    // a store in memory, which no other connection reaches, needs no transaction
    // for a value it already holds.
    LONG err = KnowsTheStore(store) ? ERROR_SUCCESS : BeginWrite(store);
    if (err != ERROR_BUSY) return err != ERROR_SUCCESS ? err : Apply(store, change);
    store.waitedForLock = true;
  }
  Hold(store, std::move(change));
  return ERROR_SUCCESS;
}

// Lands the held changes in one transaction, waiting at most waitMs for the write
// lock; false while another process still holds it. Changes that cannot be written
// for another reason are given up, as a write that fails is.
bool Land(Store& store, int waitMs) {
  if (store.held.empty()) return true;
  LONG err = BeginWrite(store, waitMs);
  if (err == ERROR_BUSY) return false;
  std::vector<HeldChange> changes = std::move(store.held);
  store.held.clear();
  for (const HeldChange& change : changes)
    if (err == ERROR_SUCCESS) err = Apply(store, change);
  CommitTransaction(store);
  return true;
}

// A flush or a close: held changes are tried once for each key opened, then the
// transaction is committed.
LONG Commit(Store& store) {
  if (!store.held.empty() && !store.waitedForLock) {
    store.waitedForLock = true;
    Land(store, WriteLockWaitMs);
  }
  return CommitTransaction(store);
}

// The row-th value of a key as stored.
LONG StoredValue(Store& store, int64_t id, DWORD row, HeldChange& out) {
  Use nth(store.nthValue);
  sqlite3_bind_int64(*nth, 1, id);
  sqlite3_bind_int64(*nth, 2, row);
  int rc = sqlite3_step(*nth);
  if (rc == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
  if (rc != SQLITE_ROW) return ErrorFromSqlite(rc);
  out.key = id;
  out.name = ColumnText(*nth, 0);
  out.fold = FoldName(out.name);
  out.type = DWORD(sqlite3_column_int64(*nth, 1));
  const auto* bytes = static_cast<const BYTE*>(sqlite3_column_blob(*nth, 2));
  out.bytes.assign(bytes, bytes + sqlite3_column_bytes(*nth, 2));
  return ERROR_SUCCESS;
}

// The index-th value of a key as this process sees it: the stored values with the
// held changes laid over them, then the held values not stored yet.
LONG NthValue(Store& store, int64_t id, DWORD index, HeldChange& out) {
  if (std::none_of(store.held.begin(), store.held.end(),
                   [id](const HeldChange& change) { return change.key == id; }))
    return StoredValue(store, id, index, out);
  std::unordered_set<std::u16string> stored;
  DWORD seen = 0;
  for (DWORD row = 0;; ++row) {
    LONG err = StoredValue(store, id, row, out);
    if (err == ERROR_NO_MORE_ITEMS) break;
    if (err != ERROR_SUCCESS) return err;
    stored.insert(out.fold);
    if (const HeldChange* change = FindHeld(store, id, out.fold)) {
      if (change->removed) continue;
      out.type = change->type;
      out.bytes = change->bytes;
    }
    if (seen++ == index) return ERROR_SUCCESS;
  }
  for (const HeldChange& change : store.held)
    if (change.key == id && !change.removed && !stored.count(change.fold) && seen++ == index) {
      out = change;
      return ERROR_SUCCESS;
    }
  return ERROR_NO_MORE_ITEMS;
}

// Looks a key up by its normalised path, making it (and the keys above it) when
// asked to. created reports whether the key itself was new.
LONG FindKey(Store& store, const std::u16string& path, bool create, int64_t& id, bool& created) {
  created = false;
  auto& knownKeys = store.known.keys;
  if (auto known = knownKeys.find(FoldName(path)); known != knownKeys.end()) {
    id = known->second;
    return ERROR_SUCCESS;
  }
  std::u16string prefix;
  size_t pos = 0;
  for (;;) {
    size_t next = path.find(u'\\', pos);
    prefix = path.substr(0, next);
    std::u16string fold = FoldName(prefix);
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
  store->waitedForLock = false;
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
  const std::u16string fold = FoldName(valueName);
  if (const HeldChange* change = FindHeld(*store, id, fold))
    return change->removed ? ERROR_FILE_NOT_FOUND
                           : CopyOut(change->type, change->bytes.data(),
                                     DWORD(change->bytes.size()), type, data, size);
  Use find(store->findValue);
  sqlite3_bind_int64(*find, 1, id);
  BindText(*find, 2, fold);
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
  return ChangeOrHold(
      *store, HeldChange{id, valueName, FoldName(valueName), false, type, {data, data + size}});
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name) {
  std::shared_ptr<Store> store;
  int64_t id = 0;
  if (LONG err = ValueKey(key, store, id)) return err;
  std::u16string valueName;
  if (!ReadName(name, MaxValueNameChars, valueName)) return ERROR_FILE_NOT_FOUND;
  DWORD type = 0;
  if (LONG err = RegQueryValueExW(key, name, nullptr, &type, nullptr, nullptr)) return err;
  return ChangeOrHold(*store, HeldChange{id, valueName, FoldName(valueName), true, 0, {}});
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, DWORD* nameChars, DWORD*, DWORD* type,
                   BYTE* data, DWORD* size) {
  if (!name || !nameChars || (data && !size)) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<Store> store;
  int64_t id = 0;
  if (LONG err = ValueKey(key, store, id)) return err;
  HeldChange value;
  if (LONG err = NthValue(*store, id, index, value)) return err;
  if (*nameChars <= value.name.size()) {
    *nameChars = DWORD(value.name.size());
    return ERROR_MORE_DATA;
  }
  std::memcpy(name, value.name.c_str(), (value.name.size() + 1) * sizeof(char16_t));
  *nameChars = DWORD(value.name.size());
  return CopyOut(value.type, value.bytes.data(), DWORD(value.bytes.size()), type, data, size);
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
  if (Store& store = *r.current; store.pid == getpid()) {
    if (!Land(store, LastSaveWaitMs)) {
      SayOnStderr(DeviceConfiguration().names.program,
                  "the settings store %s is still locked by another program; the last "
                  "changes were not saved\n",
                  store.path.c_str());
      store.held.clear();
    }
    CommitTransaction(store);
  }
  DropCurrent(r);
}

void SetHeldChangesHook(void (*hook)()) { TheRegistry().heldHook = hook; }

bool RetryHeldChanges() {
  Registry& r = TheRegistry();
  return r.current && r.current->pid == getpid() && !Land(*r.current, 0);
}
