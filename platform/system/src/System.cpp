// The message box, the beep, the pause, the locale's decimal separator, starting a
// program and finding a window. A started program runs in a session of its own with
// standard input from /dev/null; it is never waited for, only reaped once it ended.
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/src/DeviceState.h"
#include "platform/core/src/Host.h"
#include "platform/core/src/OwnFiles.h"
#include "platform/DeviceConfig.h"
#include "platform/File.h"
#include "platform/System.h"
#include "platform/system/src/SingleInstance.h"
#include "platform/system/src/SystemParts.h"
#include "platform/Utf8.h"
#include "platform/Window.h"
#include "platform/windows/src/MessageQueue.h"
#include "platform/windows/src/ScreenComposition.h"
#include "platform/windows/src/WindowTree.h"

extern char** environ;

namespace {

struct SystemState {
  std::vector<pid_t> started;
  std::u16string remoteClass;
  std::u16string remoteTitle;
};

SystemState& State() {
  static SystemState state;
  return state;
}

// Stands for the window of another instance that FindWindowW found; only
// SetForegroundWindow accepts it.
WindowObject RemoteWindowMark;
HWND RemoteWindow() { return &RemoteWindowMark; }

std::u16string LocaleDecimalSeparator() {
  const std::u16string& configured = DeviceConfiguration().decimalSeparator;
  if (!configured.empty()) return configured;
  locale_t numeric = newlocale(LC_NUMERIC_MASK, "", nullptr);
  if (!numeric) return u".";
  std::u16string separator = FromUtf8(nl_langinfo_l(RADIXCHAR, numeric));
  freelocale(numeric);
  return separator.empty() ? u"." : separator;
}

void ReapStarted() {
  auto& started = State().started;
  started.erase(std::remove_if(started.begin(), started.end(),
                               [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                started.end());
}

std::vector<std::string> SplitCommandLine(LPCWSTR commandLine) {
  std::vector<std::string> words;
  if (!commandLine) return words;
  // Arguments are plain text; anything beyond ASCII is passed as UTF-8.
  std::u16string word;
  bool quoted = false, any = false;
  for (const char16_t* c = commandLine; *c; ++c) {
    if (*c == u'"') {
      quoted = !quoted;
      any = true;
    } else if ((*c == u' ' || *c == u'\t') && !quoted) {
      if (any) words.push_back(ToUtf8(word));
      word.clear();
      any = false;
    } else {
      word += *c;
      any = true;
    }
  }
  if (any) words.push_back(ToUtf8(word));
  return words;
}

}  // namespace

int GetSystemMetrics(int index) {
  ScreenShape s = CurrentScreen();
  switch (index) {
    case SM_CXSCREEN: return s.width;
    case SM_CYSCREEN: return s.height;
    default: return 0;
  }
}

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
  PresentIfChanged();
  return CurrentHost().ShowMessageBox(text ? text : u"", caption ? caption : u"", type);
}

BOOL MessageBeep(UINT type) {
  if (type == 0 || type == 0xFFFFFFFF) CountDefaultBeep();
  CurrentHost().PlayBeep();
  return TRUE;
}

// A pause gives way to input: a typed key's hold ends as soon as the next key, a
// tap, a command or a close is waiting, so a burst of keys runs as fast as it was
// typed, in its order, and a key let go stops repeating at once.
void Sleep(DWORD milliseconds) {
  if (InputMessageWaiting()) return;
  PresentIfChanged();  // what was painted shows for the whole pause
  CurrentHost().Sleep(milliseconds);
}

DWORD GetTickCount() { return DWORD(CurrentHost().NowMs()); }

int GetLocaleInfoW(LCID, LCTYPE type, LPWSTR buffer, int capacity) {
  if (type != LOCALE_SDECIMAL || capacity < 0) return 0;
  std::u16string separator = LocaleDecimalSeparator();
  int needed = int(separator.size()) + 1;
  if (capacity == 0) return needed;
  if (!buffer || capacity < needed) return 0;
  std::copy(separator.begin(), separator.end(), buffer);
  buffer[separator.size()] = 0;
  return needed;
}

BOOL CreateProcessW(LPCWSTR application, LPWSTR commandLine, void*, void*, BOOL, DWORD, void*,
                    LPCWSTR, void*, void*) {
  ReapStarted();
  if (!application) return FALSE;
  std::string path = DeviceHostPath(application);
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
      !TrustedAsOwn(path, info) || access(path.c_str(), X_OK) != 0)
    return FALSE;
  std::vector<std::string> words = SplitCommandLine(commandLine);
  std::vector<char*> argv{path.data()};
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  int failed = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return FALSE;
  State().started.push_back(pid);
  return TRUE;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR title) {
  std::u16string cls = className ? className : u"", name = title ? title : u"";
  if (HWND local = FindLocalWindow(className ? &cls : nullptr, title ? &name : nullptr))
    return local;
  if (DeviceConfiguration().singleInstance && SingleInstanceFindRemote(cls, name)) {
    State().remoteClass = cls;
    State().remoteTitle = name;
    return RemoteWindow();
  }
  return nullptr;
}

BOOL SetForegroundWindow(HWND window) {
  // The lowest bit asks for the window's owned windows to come forward too; every
  // window of this device comes forward with its owner anyway.
  window = reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(window) & ~uintptr_t(1));
  if (window == RemoteWindow())
    return DeviceConfiguration().singleInstance &&
                   SingleInstanceRaiseRemote(State().remoteClass, State().remoteTitle)
               ? TRUE
               : FALSE;
  if (!IsWindow(window) || GetParent(window)) return FALSE;
  ShowWindow(window, SW_SHOW);
  return TRUE;
}

void ResetSystem() {
  ReapStarted();
  State().remoteClass.clear();
  State().remoteTitle.clear();
}
