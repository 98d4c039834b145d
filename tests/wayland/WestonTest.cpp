// The real program under a real Wayland compositor, as users run it: weston nested
// in a private Xvfb gives the compositor a seat, and xdotool's keys and clicks on
// weston's X window reach the focused client. The window's pixels are read from that
// X window and compared with a headless run's screenshot of the same screen; the
// clipboard is the one wl-copy and wl-paste see. A compositor without a seat (weston's
// headless backend) must not crash the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/Spawn.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string Program = VEXOCALC_BINARY_DIR "/bin/vexocalc";
constexpr int Zoom = 2;
constexpr int OutputWidth = 1000, OutputHeight = 900;  // weston's X window
constexpr int TopBar = 26;  // the shell's bar at 96 dpi; it shows the clock, which moves on
constexpr char SeatSocket[] = "vexo-seat";
constexpr char HeadlessSocket[] = "vexo-headless";
constexpr char AppIdRequest[] = "set_app_id(\"com.tarnwell.VexoCalculator\")";

struct Finished {
  int status = -1;  // exit code; -1 when killed by a signal or still running at the deadline
  bool signalled = false;
  std::string output;
};

// Waits for a child at most timeout, then kills it.
Finished Wait(pid_t child, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  Finished result;
  while (waitpid(child, &status, WNOHANG) != child) {
    if (std::chrono::steady_clock::now() > end) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return result;
    }
    std::this_thread::sleep_for(10ms);
  }
  result.signalled = WIFSIGNALED(status);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

Finished RunCommand(const std::vector<std::string>& command,
                    std::chrono::milliseconds timeout = 10s) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  pid_t child = SpawnProgram(command, {nullptr, out[1], false});
  close(out[1]);
  if (child < 0) {
    close(out[0]);
    return {};
  }
  std::string output;
  char buffer[65536];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, size_t(n));
  close(out[0]);
  Finished result = Wait(child, timeout);
  result.output = std::move(output);
  return result;
}

bool Have(const std::string& tool) {
  return RunCommand({"sh", "-c", "command -v " + tool + " >/dev/null"}).status == 0;
}

// A picture as 0x00RRGGBB pixels, rows top first.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

Picture FromRgb(const std::string& rgb, int width, int height) {
  Picture picture;
  if (rgb.size() != size_t(width) * size_t(height) * 3) return picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(size_t(width) * size_t(height));
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    auto byte = [&](size_t at) { return uint32_t(uint8_t(rgb[3 * i + at])); };
    picture.pixels[i] = (byte(0) << 16) | (byte(1) << 8) | byte(2);
  }
  return picture;
}

// Where the device screen shows inside the output: each device pixel below the top
// bar a sharp Zoom x Zoom block of the screenshot's colour.
std::optional<std::pair<int, int>> FindScreen(const Picture& output, const Picture& screen) {
  const int width = screen.width * Zoom, height = screen.height * Zoom;
  // A cheap first test at a few points, then every pixel.
  std::vector<std::pair<int, int>> probes;
  for (int i = 1; i < 8; ++i)
    probes.push_back({screen.width * i / 8, TopBar + (screen.height - TopBar) * i / 8});
  for (int oy = 0; oy + height <= output.height; ++oy) {
    for (int ox = 0; ox + width <= output.width; ++ox) {
      bool maybe = true;
      for (auto [x, y] : probes)
        if (output.At(ox + x * Zoom, oy + y * Zoom) != screen.At(x, y)) maybe = false;
      if (!maybe) continue;
      bool all = true;
      for (int y = TopBar; all && y < screen.height; ++y)
        for (int x = 0; all && x < screen.width; ++x)
          for (int dy = 0; dy < Zoom; ++dy)
            for (int dx = 0; dx < Zoom; ++dx)
              if (output.At(ox + x * Zoom + dx, oy + y * Zoom + dy) != screen.At(x, y)) all = false;
      if (all) return std::pair{ox, oy};
    }
  }
  return std::nullopt;
}

class Weston : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"weston", "Xvfb", "xdotool", "xwd", "convert", "wl-copy", "wl-paste"})
      if (!Have(tool)) GTEST_SKIP() << tool << " is not installed";
    runtime_ = Home() + "/runtime";
    ASSERT_EQ(mkdir(runtime_.c_str(), 0700), 0);
    // Everything here is private to the test: the compositor's socket, the program's
    // store and every configuration file that weston or the program might read.
    setenv("HOME", Home().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Home() + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (Home() + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (Home() + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("WAYLAND_DISPLAY");
    StartXvfb();
    setenv("WAYLAND_DISPLAY", SeatSocket, 1);
  }

  void TearDown() override {
    // The program first, then the clients of the compositor, the compositor, the X server.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
      kill(*it, SIGTERM);
      Wait(*it, 3s);
    }
  }

  std::string Home() const { return home_.Path().string(); }

  pid_t Keep(pid_t child) {
    if (child > 0) children_.push_back(child);
    return child;
  }

  void Forget(pid_t child) { std::erase(children_, child); }

  void StartXvfb() {
    int ready[2];
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    // Xvfb picks a free display and writes its number when it accepts clients.
    pid_t xvfb = Keep(SpawnProgram(
        {"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"},
        {nullptr, ready[1], true}));
    close(ready[1]);
    std::string number;
    char c;
    while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    ASSERT_GT(xvfb, 0);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
  }

  // A compositor on socket name; the seated one shows in an X window, found here.
  void StartWeston(const std::string& backend, const char* socket) {
    std::vector<std::string> command{"weston",
                                     "--backend=" + backend,
                                     "--socket=" + std::string(socket),
                                     "--no-config",
                                     "--use-pixman",
                                     "--idle-time=0",
                                     "--log=" + Home() + "/" + socket + ".log"};
    if (backend == "x11-backend.so") {
      command.push_back("--width=" + std::to_string(OutputWidth));
      command.push_back("--height=" + std::to_string(OutputHeight));
    }
    ASSERT_GT(Keep(SpawnProgram(command, {nullptr, -1, true})), 0);
    std::string path = runtime_ + "/" + socket;
    for (int i = 0; i < 500 && !fs::exists(path); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(fs::exists(path)) << "weston did not start; see " << Home() << "/" << socket
                                  << ".log";
    if (backend == "x11-backend.so") {
      Finished found =
          RunCommand({"xdotool", "search", "--sync", "--class", "Weston Compositor"}, 10s);
      ASSERT_EQ(found.status, 0) << "weston's window never appeared";
      output_ = found.output.substr(0, found.output.find('\n'));
    }
  }

  // The program with the environment the test holds, changed by changes (a value of
  // null removes the variable); its standard error goes to the file log.
  pid_t StartProgram(const std::vector<std::pair<std::string, const char*>>& changes,
                     const std::string& log, std::vector<std::string> arguments = {}) {
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const auto& [name, value] : changes) {
      const char* old = std::getenv(name.c_str());
      saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
      if (value)
        setenv(name.c_str(), value, 1);
      else
        unsetenv(name.c_str());
    }
    arguments.insert(arguments.begin(), {"sh", "-c", "exec \"$0\" \"$@\" 2>\"$VEXO_LOG\"", Program,
                                         "--zoom", std::to_string(Zoom)});
    setenv("VEXO_LOG", log.c_str(), 1);
    pid_t child = Keep(SpawnProgram(arguments));
    unsetenv("VEXO_LOG");
    for (const auto& [name, value] : saved) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    return child;
  }

  // The program natively on the seated compositor, X out of its sight. Under a
  // sanitizer its leak check holds there too: the window is our own, and leaves
  // nothing behind.
  pid_t StartNative(const std::string& log) {
    return StartProgram({{"DISPLAY", nullptr}, {"WAYLAND_DEBUG", "1"}}, log);
  }

  // The program natively on a seated weston, its face on screen: the program_, its
  // log_, the portrait_ it shows and its origin_ in weston's output.
  void ShowNative() {
    StartWeston("x11-backend.so", SeatSocket);
    weston_ = children_.back();
    portrait_ = HeadlessScreen("", 240, 320);
    ASSERT_EQ(portrait_.width, 240);
    log_ = Home() + "/program.log";
    program_ = StartNative(log_);
    ASSERT_GT(program_, 0);
    auto origin = WaitForScreen(portrait_);
    ASSERT_TRUE(origin) << "the face never showed at zoom " << Zoom << "; "
                        << Read(log_).substr(0, 2000);
    origin_ = *origin;
  }

  // The device screen as a headless run with a store of its own shows it after the
  // script's commands.
  Picture HeadlessScreen(const std::string& commands, int width, int height) {
    std::string shot = Home() + "/headless.png";
    std::string script = Home() + "/headless.script";
    std::ofstream(script) << commands << "screenshot " << shot << "\n";
    Finished run = RunCommand({Program, "--headless", "--script", script});
    EXPECT_EQ(run.status, 0) << run.output;
    return FromRgb(RunCommand({"convert", shot, "-depth", "8", "rgb:-"}).output, width, height);
  }

  // Weston follows the X pointer by its relative moves, and learns where it is only
  // when it enters the window: the pointer comes in from outside for every move.
  void PointerTo(int x, int y, std::vector<std::string> then = {}) {
    std::vector<std::string> command{"xdotool",
                                     "mousemove",
                                     "--sync",
                                     std::to_string(OutputWidth + 100),
                                     std::to_string(OutputHeight + 100),
                                     "mousemove",
                                     "--sync",
                                     "--window",
                                     output_,
                                     std::to_string(x),
                                     std::to_string(y)};
    command.insert(command.end(), then.begin(), then.end());
    ASSERT_EQ(RunCommand(command).status, 0);
  }

  Picture Output() {
    // The pointer is drawn by the compositor: park it over weston's panel.
    PointerTo(OutputWidth / 2, 10);
    std::this_thread::sleep_for(100ms);
    return FromRgb(
        RunCommand({"sh", "-c", "xwd -silent -id " + output_ + " | convert xwd:- -depth 8 rgb:-"})
            .output,
        OutputWidth, OutputHeight);
  }

  // Waits up to five seconds for the screen to show in the output; its origin there.
  std::optional<std::pair<int, int>> WaitForScreen(const Picture& screen) {
    for (int i = 0; i < 25; ++i) {
      if (auto at = FindScreen(Output(), screen)) return at;
      std::this_thread::sleep_for(200ms);
    }
    return std::nullopt;
  }

  // Clicks a device point of the screen at origin.
  void Click(std::pair<int, int> origin, int x, int y) {
    PointerTo(origin.first + x * Zoom + 1, origin.second + y * Zoom + 1, {"click", "1"});
    std::this_thread::sleep_for(150ms);
  }

  // Edit is the menu bar's only button; Copy and Paste the pop-up's items above it.
  void ChooseEdit(std::pair<int, int> origin, int item) {
    Click(origin, 15, 320 - TopBar / 2);
    Click(origin, 20, 320 - TopBar - (2 - item) * 22 + 10);
  }

  // Keys for the client that has the compositor's keyboard focus. wl-copy and wl-paste
  // take that focus for a moment (a compositor gives the clipboard only to the focused
  // client), so a click on the display gives it back first, as a user's would.
  void Keys(std::pair<int, int> origin, const std::vector<std::string>& keys) {
    Click(origin, 120, TopBar + 20);
    ASSERT_EQ(RunCommand({"xdotool", "windowfocus", "--sync", output_}).status, 0);
    std::vector<std::string> command{"xdotool", "key", "--delay", "100"};
    command.insert(command.end(), keys.begin(), keys.end());
    ASSERT_EQ(RunCommand(command).status, 0);
  }

  // What wl-paste reads, waited for up to two seconds to become expected.
  std::string Pasted(const std::string& expected) {
    Finished pasted;
    for (int i = 0; i < 20; ++i) {
      pasted = RunCommand({"wl-paste", "--no-newline"}, 5s);
      if (pasted.output == expected) break;
      std::this_thread::sleep_for(100ms);
    }
    return pasted.output;
  }

  // What the program itself said, without what a sanitizer adds.
  static std::string OwnLines(const std::string& text) {
    std::istringstream lines(text);
    std::string own;
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with("vexocalc: ")) own += line + "\n";
    return own;
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  TempFolder home_{"vexo-wayland"};
  std::string runtime_, display_, output_;
  // What ShowNative started.
  pid_t weston_ = -1, program_ = -1;
  std::string log_;
  Picture portrait_;
  std::pair<int, int> origin_;
  std::vector<pid_t> children_;
};

}  // namespace

TEST_F(Weston, TypingMenuClipboardAndQuitReachTheNativeWindow) {
  ASSERT_NO_FATAL_FAILURE(ShowNative());
  EXPECT_NE(Read(log_).find(AppIdRequest), std::string::npos);

  Keys(origin_, {"7", "asterisk", "6", "equal"});
  ChooseEdit(origin_, 0);
  EXPECT_EQ(Pasted("42."), "42.");

  pid_t copier = Keep(SpawnProgram({"wl-copy", "--foreground", "123"}, {nullptr, -1, true}));
  ASSERT_EQ(Pasted("123"), "123");
  ChooseEdit(origin_, 1);
  ChooseEdit(origin_, 0);
  EXPECT_EQ(Pasted("123."), "123.");
  kill(copier, SIGTERM);
  Wait(copier, 2s);
  Forget(copier);

  Keys(origin_, {"ctrl+q"});
  Finished quit = Wait(program_, 3s);
  Forget(program_);
  EXPECT_EQ(quit.status, 0);
  Finished next = RunCommand({Program, "--headless", "--registry",
                              Home() + "/config/vexocalc/registry.sqlite3", "--keys", ""});
  EXPECT_EQ(next.output, "123.\n");
}

// The locale's compose table is skipped without a word from xkbcommon (typed keys
// still reach the window: TypingMenuClipboardAndQuitReachTheNativeWindow).
TEST_F(Weston, ANativeStartSaysNothingOfTheComposeTable) {
  StartWeston("x11-backend.so", SeatSocket);
  std::string log = Home() + "/compose.log";
  pid_t program = StartProgram({{"DISPLAY", nullptr}}, log, {"--window", "--keys", "6*7="});
  ASSERT_GT(program, 0);
  Finished ended = Wait(program, 10s);
  Forget(program);
  EXPECT_EQ(ended.status, 0) << Read(log);
  EXPECT_EQ(Read(log).find("xkbcommon"), std::string::npos) << Read(log);
}

// The compositor tells how a held key repeats; the repeat is the window's own, and it
// ends with the key: a held Backspace deletes digit after digit, and none once let go.
TEST_F(Weston, AHeldKeyRepeatsUntilLetGo) {
  ASSERT_NO_FATAL_FAILURE(ShowNative());
  Keys(origin_, {"1", "2", "3", "4", "5", "6", "7", "8", "9"});
  // Weston repeats 40 keys a second after 400 ms: about five deletions in all.
  ASSERT_EQ(
      RunCommand({"xdotool", "keydown", "BackSpace", "sleep", "0.5", "keyup", "BackSpace"}).status,
      0);
  std::this_thread::sleep_for(300ms);
  ChooseEdit(origin_, 0);
  const std::string held = Pasted("1234.");
  EXPECT_NE(held, "0.");
  EXPECT_LE(held.size(), std::string("1234567.").size()) << held;
  std::this_thread::sleep_for(300ms);
  ChooseEdit(origin_, 0);
  EXPECT_EQ(Pasted(held), held) << "deleting went on after the key was let go";
  Keys(origin_, {"ctrl+q"});
  EXPECT_EQ(Wait(program_, 3s).status, 0);
  Forget(program_);
}

TEST_F(Weston, F11TurnsTheNativeWindow) {
  Picture landscape = HeadlessScreen("rotate\n", 320, 240);
  ASSERT_EQ(landscape.width, 320);
  ASSERT_NO_FATAL_FAILURE(ShowNative());
  Keys(origin_, {"F11"});
  auto turned = WaitForScreen(landscape);
  EXPECT_TRUE(turned) << "the window did not turn to 640x480";
  if (turned) Keys(*turned, {"ctrl+q"});
  EXPECT_EQ(Wait(program_, 3s).status, 0);
  Forget(program_);
}

// Weston draws no frames: the window's own bar moves it, and its button closes it as
// the window's close does (the state is saved, the exit is clean).
TEST_F(Weston, TheNativeWindowsBarMovesItAndItsButtonClosesIt) {
  ASSERT_NO_FATAL_FAILURE(ShowNative());
  // Towards the middle of the output, so that the face stays whole in it.
  constexpr int Bar = 24;
  const int DragX = origin_.first > OutputWidth / 4 ? -40 : 40;
  const int DragY = origin_.second > OutputHeight / 8 ? -30 : 30;
  const int barY = origin_.second - Bar / 2;
  PointerTo(origin_.first + 60, barY,
            {"mousedown", "1", "sleep", "0.2", "mousemove_relative", "--sync",
             std::to_string(DragX), std::to_string(DragY), "sleep", "0.2", "mouseup", "1"});
  auto moved = WaitForScreen(portrait_);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->first - origin_.first, DragX);
  EXPECT_EQ(moved->second - origin_.second, DragY);
  PointerTo(moved->first + portrait_.width * Zoom - Bar / 2, moved->second - Bar / 2,
            {"click", "1"});
  Finished closed = Wait(program_, 3s);
  Forget(program_);
  EXPECT_EQ(closed.status, 0) << Read(log_).substr(0, 2000);
}

// The window's pixels need no OpenGL: none of EGL, a GL library or a Mesa driver is
// mapped (SDL links libgbm and libdecor, which stay idle), nor the cairo and GLib of
// libdecor's plugin.
TEST_F(Weston, TheNativeWindowMapsNoGraphicsStack) {
  ASSERT_NO_FATAL_FAILURE(ShowNative());
  const std::string maps = Read("/proc/" + std::to_string(program_) + "/maps");
  ASSERT_NE(maps.find("libwayland-client"), std::string::npos);
  for (const char* library :
       {"libEGL", "libGL", "libLLVM", "_dri.so", "libcairo", "libglib-2.0", "libdecor-cairo"})
    EXPECT_EQ(maps.find(library), std::string::npos) << library;
  kill(program_, SIGTERM);
  EXPECT_EQ(Wait(program_, 3s).status, 0);
  Forget(program_);
}

// A compositor that goes away (it crashed, the session ended) closes the window as
// its close button does: the program ends at once, cleanly, its state kept.
TEST_F(Weston, TheCompositorGoneClosesTheNativeWindow) {
  ASSERT_NO_FATAL_FAILURE(ShowNative());
  Keys(origin_, {"4", "2"});
  std::this_thread::sleep_for(300ms);
  kill(weston_, SIGKILL);
  Wait(weston_, 3s);
  Forget(weston_);
  const auto gone = std::chrono::steady_clock::now();
  Finished ended = Wait(program_, 3s);
  Forget(program_);
  EXPECT_LT(std::chrono::steady_clock::now() - gone, 1s);
  EXPECT_FALSE(ended.signalled);
  EXPECT_EQ(ended.status, 0) << OwnLines(Read(log_));
  Finished next = RunCommand({Program, "--headless", "--registry",
                              Home() + "/config/vexocalc/registry.sqlite3", "--keys", ""});
  EXPECT_EQ(next.output, "42.\n");
}

// Which display the program takes, and what it does when the compositor has no seat
// or the socket is no compositor's (one that closes each connection at once, one
// that never answers, an X server's): SDL's Wayland driver would crash or wait for
// ever there. A start that does not take a display ends within 2 s.
TEST_F(Weston, DriverChoice) {
  StartWeston("x11-backend.so", SeatSocket);
  StartWeston("headless-backend.so", HeadlessSocket);
  auto listening = [&](const std::string& name) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s/%s", runtime_.c_str(),
                  name.c_str());
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(fd, 8), 0);
    return fd;
  };
  int silent = listening("silent");
  int closing = listening("closing");
  std::thread closer([closing] {
    for (int peer; (peer = accept(closing, nullptr, nullptr)) >= 0;) close(peer);
  });
  const std::string xSocket = "/tmp/.X11-unix/X" + display_.substr(1);
  const char* noCompositor =
      "vexocalc: no Wayland compositor answers on $WAYLAND_DISPLAY; run with --headless to use "
      "it without a window\n";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, const char*>> environment;
    bool xWindow;  // else: ends at once with the message
    const char* said;
  };
  const Case cases[] = {
      {"both displays: X, as under XWayland", {}, true, ""},
      {"a compositor without a seat, no X",
       {{"WAYLAND_DISPLAY", HeadlessSocket}, {"DISPLAY", nullptr}},
       false,
       "vexocalc: the Wayland display has no seat (no keyboard or pointer); run with "
       "--headless to use it without a window\n"},
      {"Wayland asked for, the compositor has no seat: X",
       {{"WAYLAND_DISPLAY", HeadlessSocket}, {"SDL_VIDEODRIVER", "wayland"}},
       true,
       "vexocalc: the Wayland display has no seat; using the X display\n"},
      {"a peer that closes at once",
       {{"WAYLAND_DISPLAY", "closing"}, {"DISPLAY", nullptr}},
       false,
       noCompositor},
      {"a peer that never answers",
       {{"WAYLAND_DISPLAY", "silent"}, {"DISPLAY", nullptr}},
       false,
       noCompositor},
      {"an X server's socket",
       {{"WAYLAND_DISPLAY", xSocket.c_str()}, {"DISPLAY", nullptr}},
       false,
       noCompositor},
      {"Wayland asked for, a peer that never answers: X",
       {{"WAYLAND_DISPLAY", "silent"}, {"SDL_VIDEODRIVER", "wayland"}},
       true,
       "vexocalc: no Wayland compositor answers on $WAYLAND_DISPLAY; using the X display\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string log = Home() + "/choice.log";
    auto started = std::chrono::steady_clock::now();
    pid_t program = StartProgram(c.environment, log);
    ASSERT_GT(program, 0);
    if (c.xWindow) {
      Finished found = RunCommand(
          {"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(program)}, 5s);
      EXPECT_EQ(found.status, 0) << "no X window; " << Read(log);
      kill(program, SIGTERM);
      EXPECT_EQ(Wait(program, 3s).status, 0);
    } else {
      Finished ended = Wait(program, 5s);
      EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
      EXPECT_FALSE(ended.signalled);
      EXPECT_EQ(ended.status, 1);
    }
    EXPECT_EQ(OwnLines(Read(log)), c.said);
    Forget(program);
  }
  shutdown(closing, SHUT_RDWR);
  close(closing);
  closer.join();
  close(silent);
}
