// Another process's hold on a settings store, as a settings command, the sqlite3
// shell or a backup tool takes it: a connection of its own with an open write
// transaction, which other connections may still read past (the store is in WAL
// mode). Its users link SQLite.
#pragma once

#include <sqlite3.h>

#include <string>

class StoreWriteLock {
 public:
  explicit StoreWriteLock(const std::string& store) {
    if (sqlite3_open(store.c_str(), &db_) == SQLITE_OK &&
        sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK)
      held_ = true;
  }
  ~StoreWriteLock() {
    Release();
    sqlite3_close(db_);
  }
  StoreWriteLock(const StoreWriteLock&) = delete;
  StoreWriteLock& operator=(const StoreWriteLock&) = delete;

  bool Held() const { return held_; }
  void Release() {
    if (held_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    held_ = false;
  }

 private:
  sqlite3* db_ = nullptr;
  bool held_ = false;
};
