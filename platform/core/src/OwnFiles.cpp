#include "platform/core/src/OwnFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <string>
#include <unordered_set>

#include "platform/core/src/StderrLine.h"
#include "platform/DeviceConfig.h"

namespace {

constexpr mode_t OthersWrite = S_IWGRP | S_IWOTH;

// Why path may not be taken as the user's own, or "" when it may (after narrowing
// the user's own loose mode, as an umask of 002 leaves it).
std::string WhyNotOwn(const std::string& path, const struct stat& st) {
  if (st.st_uid != getuid() && st.st_uid != 0)
    return "it belongs to another user (uid " + std::to_string(st.st_uid) + ")";
  if (!(st.st_mode & OthersWrite)) return "";
  // A shared folder such as /tmp: others may add names to it but not take the
  // user's away, and each entry is judged by itself. It is never narrowed, even
  // for root, whose own it is: every user on the machine relies on its mode.
  if (S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) return "";
  if (st.st_uid != getuid()) return "users other than its owner may write it";
  if (chmod(path.c_str(), st.st_mode & 07777 & ~OthersWrite) == 0) return "";
  return "others may write it and its mode cannot be narrowed";
}

// Once for each path in a run, however often it is looked up again.
void SayOnce(const std::string& path, const std::string& line) {
  static auto* told = new std::unordered_set<std::string>;
  if (told->insert(path).second)
    SayOnStderr(DeviceConfiguration().names.program, "%s\n", line.c_str());
}

}  // namespace

bool TrustedAsOwn(const std::string& path, const struct stat& st) {
  std::string why = WhyNotOwn(path, st);
  if (!why.empty()) SayOnce(path, path + " is not used: " + why);
  return why.empty();
}

bool TrustedAsOwn(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && TrustedAsOwn(path, st);
}

int OpenRegularFile(const std::string& path, struct stat* st) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

int OpenOwnRegularFile(const std::string& path, struct stat* st) {
  struct stat own {};
  if (!st) st = &own;
  int fd = OpenRegularFile(path, st);
  if (fd >= 0 && !TrustedAsOwn(path, *st)) {
    close(fd);
    return -1;
  }
  return fd;
}

std::string StoreFileInUse(const std::string& database) {
  if (database.empty()) return database;
  static auto* verdicts = new std::map<std::string, bool>;
  auto [it, judged] = verdicts->try_emplace(database, true);
  if (judged) {
    // The WAL and its index hold the same settings as the database itself.
    for (const char* suffix : {"", "-wal", "-shm"}) {
      const std::string path = database + suffix;
      struct stat st {};
      if (lstat(path.c_str(), &st) != 0) continue;
      if (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) != 0) continue;
      std::string why = WhyNotOwn(path, st);
      if (why.empty()) continue;
      SayOnce(database, "the settings store " + database + " is not used (" + path + ": " + why +
                            "); settings are kept in memory for this run");
      it->second = false;
      break;
    }
  }
  return it->second ? database : std::string();
}
