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

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[(values.size() - 1) / 2];
}

// Presses and releases the key in the program's focused window, each time once the
// screen is quiet, and prints the medians of the two answers' times.
template <typename Watch>
bool PressKeys(Display* display, const std::map<Window, struct Rect>& windows,
               const std::string& keyName, int presses, Watch& watch, double& firstRepaint,
               double& lastRepaint) {
  KeySym sym = XStringToKeysym(keyName.c_str());
  KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!code || !XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
    std::fprintf(stderr, "startprobe: cannot press %s (no such key, or no XTEST)\n",
                 keyName.c_str());
    return false;
  }
  for (const auto& [id, rect] : windows)
    if (rect.mapped) {
      XSetInputFocus(display, id, RevertToParent, CurrentTime);
      break;
    }
  std::vector<double> first, last;
  for (int i = 0; i < presses; ++i) {
    firstRepaint = lastRepaint = -1;
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XFlush(display);
    const double pressed = NowMs();
    // Released at once, so the server's auto-repeat never adds a press.
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
    if (!watch(pressed)) return false;
    if (firstRepaint < 0) {
      std::fprintf(stderr, "startprobe: %s drew nothing\n", keyName.c_str());
      return false;
    }
    first.push_back(firstRepaint - pressed);
    last.push_back(lastRepaint - pressed);
  }
  std::printf("key_first_ms %.3f\nkey_last_ms %.3f\n", Median(first), Median(last));
  return true;
}

// A window that disappears between its event and our request is no error here.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  double quietMs = 300;
  double timeoutMs = 15000;
  bool keep = false;
  std::string keyName;
  int presses = 9;
  int first = 1;
  for (; first < argc; ++first) {
    std::string arg = argv[first];
    if (arg == "--quiet" && first + 1 < argc) {
      quietMs = std::atof(argv[++first]);
    } else if (arg == "--timeout" && first + 1 < argc) {
      timeoutMs = std::atof(argv[++first]);
    } else if (arg == "--keep") {
      keep = true;
    } else if (arg == "--key" && first + 1 < argc) {
      keyName = argv[++first];
    } else if (arg == "--presses" && first + 1 < argc) {
      presses = std::atoi(argv[++first]);
    } else if (arg == "--") {
      ++first;
      break;
    } else if (arg.rfind("--", 0) == 0) {
      Usage();
      return 2;
    } else {
      break;
    }
  }
  if (first >= argc || quietMs <= 0 || timeoutMs <= 0 || presses < 1) {
    Usage();
    return 2;
  }

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "startprobe: cannot open the display (is DISPLAY set?)\n");
    return 2;
  }
  int damageEvent = 0, damageError = 0;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
    std::fprintf(stderr, "startprobe: the X server has no DAMAGE extension\n");
    return 2;
  }
  int major = 1, minor = 1;
  XDamageQueryVersion(display, &major, &minor);
  XSetErrorHandler(IgnoreErrors);

  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  Damage damage = XDamageCreate(display, root, XDamageReportRawRectangles);
  XSync(display, False);

  // Only windows made after the start are the program's.
  std::map<Window, Rect> windows;

  // The exec is seen through a close-on-exec pipe: the read end gets EOF once the
  // child runs the new image, or the errno when exec failed.
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    std::perror("startprobe: pipe");
    return 2;
  }
  const double start = NowMs();
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("startprobe: fork");
    return 2;
  }
  if (pid == 0) {
    close(pipeFds[0]);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    setpgid(0, 0);
    execvp(argv[first], argv + first);
    int error = errno;
    ssize_t ignored = write(pipeFds[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  close(pipeFds[1]);
  int execError = 0;
  if (read(pipeFds[0], &execError, sizeof execError) == static_cast<ssize_t>(sizeof execError)) {
    std::fprintf(stderr, "startprobe: cannot run %s: %s\n", argv[first], std::strerror(execError));
    waitpid(pid, nullptr, 0);
    return 2;
  }
  close(pipeFds[0]);

  double mapAt = -1, lastRepaint = -1, firstRepaint = -1;
  long repaints = 0;
  bool exited = false;
  const int fd = ConnectionNumber(display);
  // Follows the program's windows and their repaints until the screen has been quiet
  // for quietMs after `since` (or the time-out): false when the program ended.
  auto watch = [&](double since) {
    for (;;) {
      while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        const double now = NowMs();
        if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
          const auto& e = event.xcreatewindow;
          windows[e.window] =
              Rect{e.x, e.y, e.width + 2 * e.border_width, e.height + 2 * e.border_width};
        } else if (event.type == ConfigureNotify && event.xconfigure.event == root) {
          const auto& e = event.xconfigure;
          auto it = windows.find(e.window);
          if (it != windows.end()) {
            it->second.x = e.x;
            it->second.y = e.y;
            it->second.width = e.width + 2 * e.border_width;
            it->second.height = e.height + 2 * e.border_width;
          }
        } else if (event.type == MapNotify && event.xmap.event == root) {
          auto it = windows.find(event.xmap.window);
          if (it != windows.end() && !event.xmap.override_redirect) {
            it->second.mapped = true;
            if (mapAt < 0) mapAt = now;
          }
        } else if (event.type == UnmapNotify && event.xunmap.event == root) {
          auto it = windows.find(event.xunmap.window);
          if (it != windows.end()) it->second.mapped = false;
        } else if (event.type == DestroyNotify && event.xdestroywindow.event == root) {
          windows.erase(event.xdestroywindow.window);
        } else if (event.type == damageEvent + XDamageNotify) {
          const auto& e = reinterpret_cast<const XDamageNotifyEvent&>(event);
          for (const auto& [id, rect] : windows) {
            if (rect.mapped && rect.Intersects(e.area.x, e.area.y, e.area.width, e.area.height)) {
              if (firstRepaint < 0) firstRepaint = now;
              lastRepaint = now;
              ++repaints;
              break;
            }
          }
          if (!e.more) XDamageSubtract(display, damage, None, None);
        }
      }
      const double now = NowMs();
      const double quietSince = std::max(lastRepaint, since);
      if (lastRepaint >= 0 && now - quietSince >= quietMs) return true;
      if (now - since >= timeoutMs) return true;
      if (!exited) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
          exited = true;
          std::fprintf(stderr, "startprobe: %s ended before its face was quiet\n", argv[first]);
          return false;
        }
      }
      double wait = lastRepaint >= 0 ? quietMs - (now - quietSince) : 50;
      if (wait > 50) wait = 50;  // also look after the child now and then
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, static_cast<int>(wait) + 1);
    }
  };
  watch(start);

  const bool seen = lastRepaint >= 0 && mapAt >= 0;
  bool seenKeys = true;
  if (seen) {
    std::printf("startup_ms %.2f\nmap_ms %.2f\nrepaints %ld\n", lastRepaint - start, mapAt - start,
                repaints);
    if (!keyName.empty() && !exited &&
        !PressKeys(display, windows, keyName, presses, watch, firstRepaint, lastRepaint))
      seenKeys = false;
  } else {
    std::fprintf(stderr, "startprobe: no window of %s was drawn within %.0f ms\n", argv[first],
                 timeoutMs);
  }
  std::printf("pid %d\n", static_cast<int>(pid));
  std::fflush(stdout);
  XDamageDestroy(display, damage);
  XCloseDisplay(display);
  if (!exited && (!keep || !seen)) {
    kill(-pid, SIGTERM);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  return seen && seenKeys ? 0 : 1;
}
