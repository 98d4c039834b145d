// Reading files by device path. A device path ("\Windows\Calculator_eng.txt") is split
// at backslashes (a slash counts as one too, as on the device); empty and "."
// components are skipped, ".." goes up one level and is refused at the root. Each
// component is looked up without regard to case (an exact match first, else the
// first match in name order), in the user's root first, then in the bundled one,
// then among the bundled single files the program named.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/core/src/NameFold.h"
#include "platform/core/src/OwnFiles.h"
#include "platform/DeviceConfig.h"
#include "platform/File.h"
#include "platform/Utf8.h"

struct FileObject {
  int fd = -1;
};

namespace {

std::unordered_set<const FileObject*>& OpenFiles() {
  static auto* files = new std::unordered_set<const FileObject*>;
  return *files;
}

bool IsOpenFile(HANDLE file) {
  return file && file != INVALID_HANDLE_VALUE && OpenFiles().count(file) != 0;
}

// The path's components below the root, or nothing when it would leave the root
// or holds a NUL.
std::optional<std::vector<std::u16string>> Components(LPCWSTR devicePath) {
  std::vector<std::u16string> parts;
  std::u16string current;
  auto flush = [&]() -> bool {
    if (current == u"..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (!current.empty() && current != u".") {
      parts.push_back(current);
    }
    current.clear();
    return true;
  };
  for (const char16_t* p = devicePath; *p; ++p) {
    if (*p == u'\\' || *p == u'/') {
      if (!flush()) return std::nullopt;
    } else {
      current += *p;
    }
  }
  if (!flush()) return std::nullopt;
  return parts;
}

std::string Join(const std::string& folder, const std::string& name) {
  std::string path = folder;
  path += '/';
  path += name;
  return path;
}

// Only what is the user's own counts as there (platform/core/src/OwnFiles.h).
bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && TrustedAsOwn(path, st);
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && TrustedAsOwn(path, st);
}

// The host path of the longest leading run of components that exists under root,
// each matched without case, and how many components it took.
struct Resolved {
  std::string path;
  size_t matched = 0;
};

Resolved ResolvePrefix(const std::string& root, const std::vector<std::u16string>& parts) {
  Resolved r{root, 0};
  for (; r.matched < parts.size(); ++r.matched) {
    const std::u16string& part = parts[r.matched];
    const bool last = r.matched + 1 == parts.size();
    auto usable = [&](const std::string& candidate) {
      return last ? Exists(candidate) : IsDirectory(candidate);
    };
    std::string exact = Join(r.path, ToUtf8(part));
    if (usable(exact)) {
      r.path = exact;
      continue;
    }
    std::vector<std::string> matches;
    if (DIR* dir = ::opendir(r.path.c_str())) {
      while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (SameName(FromUtf8(name), part)) matches.push_back(name);
      }
      ::closedir(dir);
    }
    std::sort(matches.begin(), matches.end());
    auto found = std::find_if(matches.begin(), matches.end(),
                              [&](const std::string& name) { return usable(Join(r.path, name)); });
    if (found == matches.end()) break;
    r.path = Join(r.path, *found);
  }
  return r;
}

}  // namespace

std::string DeviceHostPath(LPCWSTR devicePath) {
  if (!devicePath) return {};
  auto parts = Components(devicePath);
  if (!parts) return {};
  const DeviceConfig& config = DeviceConfiguration();
  for (const std::string* root : {&config.userRoot, &config.bundledRoot}) {
    if (root->empty() || !IsDirectory(*root)) continue;
    Resolved r = ResolvePrefix(*root, *parts);
    if (r.matched == parts->size()) return r.path;
  }
  for (const auto& [bundledPath, hostFile] : config.bundledFiles) {
    auto bundledParts = Components(bundledPath.c_str());
    if (bundledParts && bundledParts->size() == parts->size() &&
        std::equal(
            parts->begin(), parts->end(), bundledParts->begin(),
            [](const std::u16string& a, const std::u16string& b) { return SameName(a, b); }) &&
        Exists(hostFile))
      return hostFile;
  }
  // Missing everywhere: where it would be in the user's root, in the folders it
  // already has.
  const std::string& root = !config.userRoot.empty() ? config.userRoot : config.bundledRoot;
  if (root.empty()) return {};
  Resolved r = ResolvePrefix(root, *parts);
  for (size_t i = r.matched; i < parts->size(); ++i) r.path = Join(r.path, ToUtf8((*parts)[i]));
  return r.path;
}

HANDLE CreateFileW(LPCWSTR devicePath, DWORD access, DWORD /*share*/, void* /*security*/,
                   DWORD creation, DWORD /*flags*/, HANDLE /*templateFile*/) {
  if (access != GENERIC_READ || creation != OPEN_EXISTING) return INVALID_HANDLE_VALUE;
  std::string path = DeviceHostPath(devicePath);
  if (path.empty()) return INVALID_HANDLE_VALUE;
  int fd = OpenOwnRegularFile(path);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  auto* file = new (std::nothrow) FileObject;
  if (!file) {
    ::close(fd);
    return INVALID_HANDLE_VALUE;
  }
  file->fd = fd;
  OpenFiles().insert(file);
  return file;
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read, void* overlapped) {
  if (read) *read = 0;
  if (!IsOpenFile(file) || overlapped || (!buffer && toRead > 0)) return FALSE;
  DWORD total = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (total < toRead) {
    ssize_t n = ::read(file->fd, bytes + total, toRead - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (read) *read = total;
      return FALSE;
    }
    if (n == 0) break;
    total += DWORD(n);
  }
  if (read) *read = total;
  return TRUE;
}

DWORD GetFileSize(HANDLE file, DWORD* high) {
  if (high) *high = 0;
  struct stat st;
  if (!IsOpenFile(file) || ::fstat(file->fd, &st) != 0) return INVALID_FILE_SIZE;
  uint64_t size = uint64_t(st.st_size);
  if (high) *high = DWORD(size >> 32);
  return DWORD(size);
}

BOOL CloseHandle(HANDLE file) {
  if (!IsOpenFile(file)) return FALSE;
  OpenFiles().erase(file);
  ::close(file->fd);
  delete file;
  return TRUE;
}
