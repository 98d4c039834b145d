// Which files and folders found already there the runtime takes as the user's own:
// those owned by the user or by root that no one else may write. Another user's
// file (a calc.exe, a dictionary, a font cache or a store planted in a shared
// folder) would otherwise act as the user's. The user's own file that group or
// others may write loses those bits and is used; a sticky folder (as /tmp is) is
// taken as it is, its entries judged one by one; anything else is named once on
// standard error and treated as absent.
#pragma once

#include <sys/stat.h>

#include <string>

// st is what stat (or fstat) gave for path.
bool TrustedAsOwn(const std::string& path, const struct stat& st);
// False also when path cannot be looked at.
bool TrustedAsOwn(const std::string& path);

// A regular file opened for reading (still non-blocking) with its status in st, or
// -1. Never waits: a FIFO or a device in its place is refused, not opened for good.
int OpenRegularFile(const std::string& path, struct stat* st);
// The same, for a file the user's own only.
int OpenOwnRegularFile(const std::string& path, struct stat* st = nullptr);

// The store's file when it and its -wal and -shm, where they exist, are the user's
// own, else "" (an in-memory store), said once. Judged once for each file in a run.
std::string StoreFileInUse(const std::string& database);
