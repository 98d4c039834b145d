// The real program in a real window under an X server: keys clicked and typed with
// xdotool, Copy read by xclip, the face compared with the skin's pixels, Ctrl+Q, and
// a second start handing over to the first.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <spawn.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/EngineHooks.h"
#include "platform/Device.h"
#include "skin/Skin.h"
#include "support/Spawn.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int Zoom = 2;
const std::string Program = VEXOCALC_BINARY_DIR "/bin/vexocalc";

struct Finished {
  int status = -1;  // -1: killed or still running at the deadline
  std::string output;
};

// Waits for a child at most timeout; its exit status, or -1 (and it is killed).
int Wait(pid_t child, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) != child) {
    if (std::chrono::steady_clock::now() > end) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(10ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Finished RunCommand(const std::vector<std::string>& command) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  pid_t child = SpawnProgram(command, {nullptr, out[1], false});
  close(out[1]);
  Finished result;
  if (child < 0) {
    close(out[0]);
    return result;
  }
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
    result.output.append(buffer, size_t(n));
  close(out[0]);
  result.status = Wait(child, 10s);
  return result;
}

bool Have(const char* tool) {
  return RunCommand({"sh", "-c", std::string("command -v ") + tool + " >/dev/null"}).status == 0;
}

class ProgramWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
    for (const char* tool : {"xdotool", "xclip", "xwd", "convert"})
      if (!Have(tool)) GTEST_SKIP() << tool << " is not installed";
    std::string pattern = (fs::temp_directory_path() / "vexo-program-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    home_ = pattern;
    // The program's own folders, private to this test, as on a first run.
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home_ + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home_.c_str(), 1);
    ReadKeyRects();
  }

  void TearDown() override {
    for (pid_t child : children_) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    if (!home_.empty()) fs::remove_all(home_);
  }

  // Where the portrait skin's keys are, from the skin the program loads.
  void ReadKeyRects() {
    DeviceConfig config;
    config.bundledRoot = VEXOCALC_BINARY_DIR "/share/vexocalc/device";
    ASSERT_TRUE(DeviceStart(config));
    ASSERT_TRUE(LoadSkin());
    for (char code : std::string("0123456789.+-*/=ceb"))
      TheSkin.KeyRect(code, &keys_[uint8_t(code)]);
    RECT nine = keys_[uint8_t('9')];
    // A pixel of the 9 key's face near its corner, away from its legend.
    const BYTE* p =
        TheSkin.image.pixels + (nine.top + 3) * TheSkin.image.stride + 3 * (nine.left + 3);
    ninePixel_ = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    topBar_ = DeviceBarHeight();
    DeviceStop();
  }

  pid_t Start(std::vector<std::string> arguments = {}) {
    arguments.insert(arguments.begin(), {Program, "--zoom", std::to_string(Zoom)});
    pid_t child = SpawnProgram(arguments);
    if (child > 0) children_.push_back(child);
    return child;
  }

  // The program's visible X window, waited for up to five seconds.
  std::string WindowOf(pid_t child) {
    for (int i = 0; i < 100; ++i) {
      Finished found =
          RunCommand({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(child)});
      if (found.status == 0 && !found.output.empty())
        return found.output.substr(0, found.output.find('\n'));
      std::this_thread::sleep_for(50ms);
    }
    return "";
  }

  // Clicks a device point of the screen (the window shows the whole screen zoomed).
  void Click(const std::string& window, int x, int y) {
    ASSERT_EQ(RunCommand({"xdotool", "mousemove", "--window", window, std::to_string(x * Zoom + 1),
                          std::to_string(y * Zoom + 1), "click", "1"})
                  .status,
              0);
    std::this_thread::sleep_for(60ms);
  }

  void ClickKey(const std::string& window, char code) {
    RECT k = keys_[uint8_t(code)];
    Click(window, (k.left + k.right) / 2, topBar_ + (k.top + k.bottom) / 2);
  }

  // The window's pixel at a device point, as the X server shows it.
  uint32_t ScreenPixel(const std::string& window, int x, int y) {
    Finished shot = RunCommand({"sh", "-c",
                                "xwd -silent -id " + window + " | convert xwd:- -crop 1x1+" +
                                    std::to_string(x * Zoom) + "+" + std::to_string(y * Zoom) +
                                    " -depth 8 rgb:-"});
    if (shot.output.size() != 3) return 0xFFFFFFFF;
    auto byte = [&](int i) { return uint32_t(uint8_t(shot.output[size_t(i)])); };
    return (byte(0) << 16) | (byte(1) << 8) | byte(2);
  }

  std::string home_;
  std::vector<pid_t> children_;
  RECT keys_[256]{};
  uint32_t ninePixel_ = 0;
  int topBar_ = 0;
};

}  // namespace

TEST_F(ProgramWindow, TapsTypingCopyAndQuit) {
  pid_t program = Start();
  ASSERT_GT(program, 0);
  std::string window = WindowOf(program);
  ASSERT_FALSE(window.empty()) << "the calculator's window never appeared";

  RECT nine = keys_[uint8_t('9')];
  EXPECT_EQ(ScreenPixel(window, nine.left + 3, topBar_ + nine.top + 3), ninePixel_);

  for (char key : std::string("7+8=")) ClickKey(window, key);
  ASSERT_EQ(RunCommand({"xdotool", "windowfocus", "--sync", window}).status, 0);
  ASSERT_EQ(RunCommand({"xdotool", "type", "--delay", "150", "*2="}).status, 0);
  std::this_thread::sleep_for(500ms);

  // Edit is the menu bar's first button; Copy the first item of the pop-up above it.
  Click(window, 15, 320 - topBar_ / 2);
  Click(window, 20, 320 - topBar_ - 2 * 22 + 10);
  Finished copied;
  for (int i = 0; i < 50 && copied.output != "30."; ++i) {
    copied = RunCommand({"xclip", "-o", "-selection", "clipboard"});
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(copied.output, "30.");

  // Real key events (XTEST) to the focused window: sent to the window itself, the
  // key's release would find the window already gone.
  ASSERT_EQ(RunCommand({"xdotool", "windowfocus", "--sync", window}).status, 0);
  ASSERT_EQ(RunCommand({"xdotool", "key", "ctrl+q"}).status, 0);
  EXPECT_EQ(Wait(program, 3s), 0);
  children_.clear();

  // The next start comes back as the program was left.
  Finished next = RunCommand({Program, "--headless", "--registry",
                              home_ + "/config/vexocalc/registry.sqlite3", "--keys", ""});
  EXPECT_EQ(next.output, "30.\n");
}

TEST_F(ProgramWindow, SecondStartHandsOverAndEnds) {
  pid_t first = Start();
  ASSERT_FALSE(WindowOf(first).empty());
  pid_t second = Start();
  EXPECT_EQ(Wait(second, 5s), 0);
  children_.pop_back();
  EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first instance must keep running";
  // A headless run is a device of its own and works beside the window.
  EXPECT_EQ(RunCommand({Program, "--headless", "--keys", "2+3="}).output, "5.\n");
}

TEST_F(ProgramWindow, FirstRunMakesPrivateFoldersAndWritesTheDefaults) {
  pid_t program = Start();
  std::string window = WindowOf(program);
  ASSERT_FALSE(window.empty());
  ASSERT_EQ(RunCommand({"xdotool", "windowfocus", "--sync", window}).status, 0);
  ASSERT_EQ(RunCommand({"xdotool", "key", "ctrl+q"}).status, 0);
  ASSERT_EQ(Wait(program, 3s), 0);
  children_.clear();

  auto mode = [](const std::string& path) {
    return fs::status(path).permissions() & fs::perms::all;
  };
  const fs::perms owner = fs::perms::owner_all;
  const fs::perms ownerReadWrite = fs::perms::owner_read | fs::perms::owner_write;
  EXPECT_EQ(mode(home_ + "/config/vexocalc"), owner);
  EXPECT_EQ(mode(home_ + "/config/vexocalc/registry.sqlite3"), ownerReadWrite);
  EXPECT_EQ(mode(home_ + "/data/vexocalc/device/Windows"), owner);

  Finished settings = RunCommand({Program, "settings"});
  EXPECT_EQ(settings.status, 0);
  for (const char* line : {"AppPath\tREG_SZ\t\\windows\n", "SkinFolder\tREG_SZ\t\\Windows\n",
                           "FileType\tREG_SZ\tgif\n"})
    EXPECT_NE(settings.output.find(line), std::string::npos) << settings.output;
}

// A window start whose skin cannot be loaded: the message box first, then (once it
// is closed) the fallback program, and the program ends with status 0; standard
// error names the host file tried and the way back.
TEST_F(ProgramWindow, MissingSkinShowsTheMessageThenStartsTheFallback) {
  ASSERT_EQ(RunCommand({Program, "settings", "set", "SkinFolder", "\\Nowhere"}).status, 0);
  std::string windows = home_ + "/data/vexocalc/device/Windows";
  fs::create_directories(windows);
  std::string fallback = windows + "/calc.exe";
  {
    std::ofstream recorder(fallback);
    recorder << "#!/bin/sh\necho ran > \"$0.ran\"\n";
  }
  fs::permissions(fallback, fs::perms::owner_all);

  int err[2];
  ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
  std::vector<std::string> command = {Program};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<char*> argv{const_cast<char*>(Program.c_str()), nullptr};
  pid_t program = -1;
  ASSERT_EQ(posix_spawn(&program, Program.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(err[1]);
  children_.push_back(program);

  // The dialog is an X window titled "Calculator" (no class: xdotool's search misses it).
  std::string box;
  for (int i = 0; i < 100 && box.empty(); ++i) {
    box = RunCommand({"sh", "-c", "xwininfo -root -tree | awk '/\"Calculator\"/ {print $1; exit}'"})
              .output;
    if (box.empty()) std::this_thread::sleep_for(50ms);
  }
  box = box.substr(0, box.find('\n'));
  ASSERT_FALSE(box.empty()) << "no message box appeared";
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(fs::exists(fallback + ".ran")) << "the fallback started before the message was read";
  ASSERT_EQ(RunCommand({"xdotool", "key", "--window", box, "Return"}).status, 0);
  EXPECT_EQ(Wait(program, 5s), 0);
  children_.clear();
  for (int i = 0; i < 100 && !fs::exists(fallback + ".ran"); ++i) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(fs::exists(fallback + ".ran")) << "the fallback program did not start";

  std::string said;
  char buffer[4096];
  for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) said.append(buffer, size_t(n));
  close(err[0]);
  EXPECT_NE(said.find(home_ + "/data/vexocalc/device/Nowhere/VexoCalc_P.gif"), std::string::npos)
      << said;
  EXPECT_NE(said.find("vexocalc settings reset SkinFolder"), std::string::npos) << said;
  EXPECT_EQ(said.find("headless"), std::string::npos) << said;
}
