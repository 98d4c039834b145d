#include "platform/FileWatch.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/src/Host.h"
#include "platform/core/src/NameFold.h"
#include "platform/File.h"
#include "platform/system/src/FileWatchHost.h"
#include "platform/Utf8.h"
#include "platform/Window.h"

namespace {

// A save is a write that was closed, or a finished file renamed over the old one
// (what most editors and image programs do).
constexpr uint32_t SaveEvents = IN_CLOSE_WRITE | IN_MOVED_TO;

struct Watch {
  int fd = -1;
  std::vector<int> folders;  // watch descriptors
  std::u16string name;       // the file's name, folded
  HWND window = nullptr;
  UINT message = 0;
};

Watch& State() {
  static Watch watch;
  return watch;
}

std::string Parent(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

void RemoveWatches(Watch& w) {
  for (int folder : w.folders) inotify_rm_watch(w.fd, folder);
  w.folders.clear();
  w.window = nullptr;
}

}  // namespace

bool WatchDeviceFile(LPCWSTR devicePath, HWND window, UINT message) {
  SetHeadlessWatchServe(FileWatchServe);
  Watch& w = State();
  RemoveWatches(w);
  if (!devicePath) return false;
  std::u16string path(devicePath);
  const size_t cut = path.find_last_of(u"\\/");
  const std::u16string folder = cut == std::u16string::npos ? u"" : path.substr(0, cut);
  w.name = FoldName(cut == std::u16string::npos ? path : path.substr(cut + 1));
  if (w.name.empty()) return false;
  if (w.fd < 0) w.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (w.fd < 0) return false;
  // The folder the file is read from now, and the user's folder that would take
  // its place once a copy is saved there.
  std::vector<std::string> folders = {Parent(DeviceHostPath(devicePath)),
                                      DeviceHostPath((folder.empty() ? u"\\" : folder).c_str())};
  for (const std::string& host : folders) {
    if (host.empty()) continue;
    int added = inotify_add_watch(w.fd, host.c_str(), SaveEvents | IN_ONLYDIR);
    if (added >= 0 && std::find(w.folders.begin(), w.folders.end(), added) == w.folders.end())
      w.folders.push_back(added);
  }
  if (w.folders.empty()) return false;
  w.window = window;
  w.message = message;
  return true;
}

void StopWatchingFiles() {
  Watch& w = State();
  RemoveWatches(w);
  if (w.fd >= 0) close(w.fd);
  w = Watch{};
}

int FileWatchDescriptor() {
  const Watch& w = State();
  return w.folders.empty() ? -1 : w.fd;
}

void FileWatchServe() {
  Watch& w = State();
  if (w.fd < 0) return;
  bool saved = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = read(w.fd, buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof(inotify_event);
      at += ssize_t(sizeof(inotify_event) + event.len);
      // Events lost to a full queue may have held the save: load the file anyway.
      if (event.mask & IN_Q_OVERFLOW) saved = true;
      if (!(event.mask & SaveEvents) || event.len == 0 || at > got) continue;
      if (std::find(w.folders.begin(), w.folders.end(), event.wd) == w.folders.end()) continue;
      if (FoldName(FromUtf8(std::string(name, strnlen(name, event.len)))) == w.name) saved = true;
    }
  }
  if (saved && w.window && IsWindow(w.window)) PostMessageW(w.window, w.message, 0, 0);
}
