// Times how long a desktop program takes to get its face on screen: it starts the
// command, watches the root window for the new top-level window (SubstructureNotify)
// and for every repaint inside it (DAMAGE on the root, raw rectangles), and reports
// the time from the fork that execs it to the last repaint, once the screen has been
// quiet for a while (the quiet period is not counted). It knows nothing about the
// program it times, so any X client is measured the same way; run it on an X server
// where nothing else draws (a fresh Xvfb).
//
//   startprobe [--quiet MS] [--timeout MS] [--keep] [--key KEYSYM [--presses N]] [--]
//              COMMAND [ARG...]
//
// Prints "startup_ms 41.37", "map_ms 30.02", "repaints 12" and "pid 4242". With
// --key, once the face is quiet the probe focuses the program's window and presses
// the key N times (default 9) through XTEST, each after the screen is quiet again,
// and prints the medians "key_first_ms" (press to the first repaint in the window)
// and "key_last_ms" (press to the last repaint: a key's whole answer, a rotation). With
// --keep the program is left running (the caller measures and ends it by its pid);
// otherwise it is ended with SIGTERM. Exit status 0 when a face was seen, 1 when
// none was, 2 when the probe itself could not run.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool mapped = false;
  bool Intersects(int ax, int ay, int aw, int ah) const {
    return ax < x + width && x < ax + aw && ay < y + height && y < ay + ah;
  }
};

void Usage() {
  std::fprintf(stderr,
               "usage: startprobe [--quiet MS] [--timeout MS] [--keep] [--key KEYSYM [--presses N]]"
               " [--] COMMAND [ARG...]\n");
}

// A window that disappears between its event and our request is no error here.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

struct Options {
  double quietMs = 300;
  double timeoutMs = 15000;
  bool keep = false;
  std::string keyName;  // pressed once the face is quiet; empty: none
  int presses = 9;
  int first = 1;  // argv index of the command
};

bool ParseOptions(int argc, char** argv, Options& o) {
  for (; o.first < argc; ++o.first) {
    std::string arg = argv[o.first];
    if (arg == "--quiet" && o.first + 1 < argc) {
      o.quietMs = std::atof(argv[++o.first]);
    } else if (arg == "--timeout" && o.first + 1 < argc) {
      o.timeoutMs = std::atof(argv[++o.first]);
    } else if (arg == "--keep") {
      o.keep = true;
    } else if (arg == "--key" && o.first + 1 < argc) {
      o.keyName = argv[++o.first];
    } else if (arg == "--presses" && o.first + 1 < argc) {
      o.presses = std::atoi(argv[++o.first]);
    } else if (arg == "--") {
      ++o.first;
      break;
    } else if (arg.rfind("--", 0) == 0) {
      return false;
    } else {
      break;
    }
  }
  return o.first < argc && o.quietMs > 0 && o.timeoutMs > 0 && o.presses > 0;
}

// The display with the root's structure and damage watched, from before the start.
struct RootWatch {
  Display* display = nullptr;
  Window root = 0;
  Damage damage = 0;
  int damageEvent = 0;
};

bool WatchRoot(RootWatch& screen) {
  screen.display = XOpenDisplay(nullptr);
  if (!screen.display) {
    std::fprintf(stderr, "startprobe: cannot open the display (is DISPLAY set?)\n");
    return false;
  }
  int damageError = 0;
  if (!XDamageQueryExtension(screen.display, &screen.damageEvent, &damageError)) {
    std::fprintf(stderr, "startprobe: the X server has no DAMAGE extension\n");
    return false;
  }
  int major = 1, minor = 1;
  XDamageQueryVersion(screen.display, &major, &minor);
  XSetErrorHandler(IgnoreErrors);

  screen.root = DefaultRootWindow(screen.display);
  XSelectInput(screen.display, screen.root, SubstructureNotifyMask);
  screen.damage = XDamageCreate(screen.display, screen.root, XDamageReportRawRectangles);
  XSync(screen.display, False);
  return true;
}

// Starts the command with its output silenced; -1 when it could not be run. The
// exec is seen through a close-on-exec pipe: the read end gets EOF once the child
// runs the new image, or the errno when exec failed.
pid_t Spawn(char** command) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    std::perror("startprobe: pipe");
    return -1;
  }
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("startprobe: fork");
    return -1;
  }
  if (pid == 0) {
    close(pipeFds[0]);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    setpgid(0, 0);
    execvp(command[0], command);
    int error = errno;
    ssize_t ignored = write(pipeFds[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  close(pipeFds[1]);
  int execError = 0;
  if (read(pipeFds[0], &execError, sizeof execError) == static_cast<ssize_t>(sizeof execError)) {
    std::fprintf(stderr, "startprobe: cannot run %s: %s\n", command[0], std::strerror(execError));
    waitpid(pid, nullptr, 0);
    return -1;
  }
  close(pipeFds[0]);
  return pid;
}

// What the watch saw of the program's top-level windows.
struct Watch {
  std::map<Window, Rect> windows;  // only windows made after the start are the program's
  double mapAt = -1, firstRepaint = -1, lastRepaint = -1;
  long repaints = 0;
  bool exited = false;
};

void Take(const RootWatch& screen, const XEvent& event, double now, Watch& w) {
  if (event.type == CreateNotify && event.xcreatewindow.parent == screen.root) {
    const auto& e = event.xcreatewindow;
    w.windows[e.window] =
        Rect{e.x, e.y, e.width + 2 * e.border_width, e.height + 2 * e.border_width};
  } else if (event.type == ConfigureNotify && event.xconfigure.event == screen.root) {
    const auto& e = event.xconfigure;
    auto it = w.windows.find(e.window);
    if (it != w.windows.end()) {
      it->second.x = e.x;
      it->second.y = e.y;
      it->second.width = e.width + 2 * e.border_width;
      it->second.height = e.height + 2 * e.border_width;
    }
  } else if (event.type == MapNotify && event.xmap.event == screen.root) {
    auto it = w.windows.find(event.xmap.window);
    if (it != w.windows.end() && !event.xmap.override_redirect) {
      it->second.mapped = true;
      if (w.mapAt < 0) w.mapAt = now;
    }
  } else if (event.type == UnmapNotify && event.xunmap.event == screen.root) {
    auto it = w.windows.find(event.xunmap.window);
    if (it != w.windows.end()) it->second.mapped = false;
  } else if (event.type == DestroyNotify && event.xdestroywindow.event == screen.root) {
    w.windows.erase(event.xdestroywindow.window);
  } else if (event.type == screen.damageEvent + XDamageNotify) {
    const auto& e = reinterpret_cast<const XDamageNotifyEvent&>(event);
    for (const auto& [id, rect] : w.windows) {
      if (rect.mapped && rect.Intersects(e.area.x, e.area.y, e.area.width, e.area.height)) {
        if (w.firstRepaint < 0) w.firstRepaint = now;
        w.lastRepaint = now;
        ++w.repaints;
        break;
      }
    }
    if (!e.more) XDamageSubtract(screen.display, screen.damage, None, None);
  }
}

// Watches until the face has been quiet for the quiet period after `start`, the
// timeout passes or the program ends.
void WatchUntilQuiet(const RootWatch& screen, const Options& o, const char* name, pid_t pid,
                     double start, Watch& w) {
  const int fd = ConnectionNumber(screen.display);
  for (;;) {
    while (XPending(screen.display)) {
      XEvent event;
      XNextEvent(screen.display, &event);
      Take(screen, event, NowMs(), w);
    }
    const double now = NowMs();
    const double quietSince = std::max(w.lastRepaint, start);
    if (w.lastRepaint >= 0 && now - quietSince >= o.quietMs) break;
    if (now - start >= o.timeoutMs) break;
    if (!w.exited) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        w.exited = true;
        std::fprintf(stderr, "startprobe: %s ended before its face was quiet\n", name);
        break;
      }
    }
    double wait = w.lastRepaint >= 0 ? o.quietMs - (now - quietSince) : 50;
    if (wait > 50) wait = 50;  // also look after the child now and then
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, static_cast<int>(wait) + 1);
  }
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[(values.size() - 1) / 2];
}

// Presses and releases the key in the program's window, each time once the screen is
// quiet, and prints the medians of the two answers' times; false when none came.
bool PressKeys(const RootWatch& screen, const Options& o, const char* name, pid_t pid, Watch& w) {
  KeySym sym = XStringToKeysym(o.keyName.c_str());
  KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(screen.display, sym);
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!code || !XTestQueryExtension(screen.display, &eventBase, &errorBase, &major, &minor)) {
    std::fprintf(stderr, "startprobe: cannot press %s (no such key, or no XTEST)\n",
                 o.keyName.c_str());
    return false;
  }
  for (const auto& [id, rect] : w.windows)
    if (rect.mapped) {
      XSetInputFocus(screen.display, id, RevertToParent, CurrentTime);
      break;
    }
  std::vector<double> first, last;
  for (int i = 0; i < o.presses && !w.exited; ++i) {
    w.firstRepaint = w.lastRepaint = -1;
    XTestFakeKeyEvent(screen.display, code, True, CurrentTime);
    XFlush(screen.display);
    const double pressed = NowMs();
    // Released at once, so the server's auto-repeat never adds a press.
    XTestFakeKeyEvent(screen.display, code, False, CurrentTime);
    XFlush(screen.display);
    WatchUntilQuiet(screen, o, name, pid, pressed, w);
    if (w.firstRepaint < 0) {
      std::fprintf(stderr, "startprobe: %s drew nothing for %s\n", name, o.keyName.c_str());
      return false;
    }
    first.push_back(w.firstRepaint - pressed);
    last.push_back(w.lastRepaint - pressed);
  }
  if (first.empty()) return false;
  std::printf("key_first_ms %.3f\nkey_last_ms %.3f\n", Median(first), Median(last));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    Usage();
    return 2;
  }
  RootWatch screen;
  if (!WatchRoot(screen)) return 2;

  const char* name = argv[o.first];
  const double start = NowMs();
  pid_t pid = Spawn(argv + o.first);
  if (pid < 0) return 2;
  Watch w;
  WatchUntilQuiet(screen, o, name, pid, start, w);

  const bool seen = w.lastRepaint >= 0 && w.mapAt >= 0;
  bool keysSeen = true;
  if (seen) {
    std::printf("startup_ms %.2f\nmap_ms %.2f\nrepaints %ld\n", w.lastRepaint - start,
                w.mapAt - start, w.repaints);
    if (!o.keyName.empty() && !w.exited && !PressKeys(screen, o, name, pid, w)) keysSeen = false;
  } else {
    std::fprintf(stderr, "startprobe: no window of %s was drawn within %.0f ms\n", name,
                 o.timeoutMs);
  }
  std::printf("pid %d\n", static_cast<int>(pid));
  std::fflush(stdout);
  XDamageDestroy(screen.display, screen.damage);
  XCloseDisplay(screen.display);
  if (!w.exited && (!o.keep || !seen)) {
    kill(-pid, SIGTERM);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  return seen && keysSeen ? 0 : 1;
}
