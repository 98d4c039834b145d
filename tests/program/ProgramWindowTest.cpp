// The real program in a real window under an X server: keys clicked and typed with
// xdotool, Copy read by xclip, the face compared with the skin's pixels, Ctrl+Q, a
// second start handing over to the first, a saved skin shown at once, the desktop's
// own keys, text dropped from another program, the copied number handed to a
// clipboard manager at quit, and the ends a program meets when its window, its X
// server or the program itself goes away.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <spawn.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Device.h"
#include "shell/Globals.h"
#include "shell/Startup.h"
#include "skin/Skin.h"
#include "support/Spawn.h"
#include "support/StoreWriteLock.h"
#include "support/TempFolder.h"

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
    // The program's own folders, private to this test, as on a first run.
    setenv("HOME", Home().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Home() + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (Home() + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", Home().c_str(), 1);
    ReadKeyRects();
  }

  void TearDown() override {
    for (pid_t child : children_) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
  }

  std::string Home() const { return home_.Path().string(); }

  // Where the portrait skin's keys are, from the skin the program loads.
  void ReadKeyRects() {
    DeviceConfig config;
    config.bundledRoot = VEXOCALC_BINARY_DIR "/share/vexocalc/device";
    ASSERT_TRUE(DeviceStart(config));
    ASSERT_TRUE(LoadSkin(TheSkin));
    for (char code : std::string("0123456789.+-*/=ceb"))
      TheSkin.KeyRect(code, &keys_[uint8_t(code)]);
    RECT nine = keys_[uint8_t('9')];
    // A pixel of the 9 key's face near its corner, away from its legend.
    const BYTE* p =
        TheSkin.Image().pixels + (nine.top + 3) * TheSkin.Image().stride + 3 * (nine.left + 3);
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

  // Starts the program with its standard error in the file log, on the display
  // given (the test's own when empty).
  pid_t StartLogged(std::vector<std::string> arguments, const std::string& log,
                    const std::string& display = "") {
    arguments.insert(arguments.begin(), {Program, "--zoom", std::to_string(Zoom)});
    std::vector<std::string> command = {"sh", "-c", "exec \"$0\" \"$@\" 2>\"$LOG\""};
    command.insert(command.begin(), {"env", "LOG=" + log});
    if (!display.empty()) command.insert(command.begin() + 1, "DISPLAY=" + display);
    command.insert(command.end(), arguments.begin(), arguments.end());
    pid_t child = SpawnProgram(command);
    if (child > 0) children_.push_back(child);
    return child;
  }

  void Forget(pid_t child) { std::erase(children_, child); }

  std::string Registry() const { return Home() + "/config/vexocalc/registry.sqlite3"; }

  // The display text a next start comes back with.
  std::string Saved() {
    return RunCommand({Program, "--headless", "--registry", Registry(), "--keys", ""}).output;
  }

  // The display as Ctrl+C copies it; waits for the clipboard to show the expected
  // text, so the last text seen is what the window copied.
  std::string CopiedDisplay(const std::string& expected, const std::string& key = "ctrl+c",
                            const std::string& selection = "clipboard") {
    RunCommand({"xdotool", "key", key});
    return SelectionText(expected, selection);
  }

  // The text on a selection, waited for until it is the expected one (or 2.5 s).
  std::string SelectionText(const std::string& expected, const std::string& selection) {
    Finished copied;
    for (int i = 0; i < 50 && copied.output != expected; ++i) {
      std::this_thread::sleep_for(50ms);
      copied = RunCommand({"xclip", "-o", "-selection", selection});
    }
    return copied.output;
  }

  void Type(const std::string& text) {
    ASSERT_EQ(RunCommand({"xdotool", "type", "--delay", "150", text}).status, 0);
    std::this_thread::sleep_for(150ms);
  }

  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> command = {"xdotool", "key", "--delay", "150"};
    command.insert(command.end(), keys.begin(), keys.end());
    ASSERT_EQ(RunCommand(command).status, 0);
    std::this_thread::sleep_for(150ms);
  }

  // Offers a text on an X selection through xclip, which answers until stopped.
  pid_t Offer(const std::string& selection, const std::string& text) {
    std::string file = Home() + "/offer-" + selection + ".txt";
    std::ofstream(file) << text;
    pid_t xclip =
        SpawnProgram({"xclip", "-quiet", "-selection", selection, "-i", file}, {nullptr, -1, true});
    if (xclip > 0) children_.push_back(xclip);
    std::this_thread::sleep_for(200ms);
    return xclip;
  }

  void Stop(pid_t child) {
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    Forget(child);
  }

  static std::string Read(const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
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

  TempFolder home_{"vexo-program"};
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
                              Home() + "/config/vexocalc/registry.sqlite3", "--keys", ""});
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
  EXPECT_EQ(mode(Home() + "/config/vexocalc"), owner);
  EXPECT_EQ(mode(Home() + "/config/vexocalc/registry.sqlite3"), ownerReadWrite);
  EXPECT_EQ(mode(Home() + "/data/vexocalc/device/Windows"), owner);

  Finished settings = RunCommand({Program, "settings"});
  EXPECT_EQ(settings.status, 0);
  for (const char* line : {"AppPath\tREG_SZ\t\\windows\n", "SkinFolder\tREG_SZ\t\\Windows\n",
                           "FileType\tREG_SZ\tgif\n"})
    EXPECT_NE(settings.output.find(line), std::string::npos) << settings.output;
}

TEST_F(ProgramWindow, ASkinSavedInTheUsersFolderShowsWithinHalfASecond) {
  pid_t program = Start();
  std::string window = WindowOf(program);
  ASSERT_FALSE(window.empty());
  RECT nine = keys_[uint8_t('9')];
  const int x = nine.left + 3, y = topBar_ + nine.top + 3;
  ASSERT_EQ(ScreenPixel(window, x, y), ninePixel_);
  ClickKey(window, '4');

  // The author's copy of the bundled skin with the 9 key's face colour changed: the
  // GIF's palette entry of that colour (the key map keeps its own entries).
  const std::string bundled = VEXOCALC_BINARY_DIR "/share/vexocalc/device/Windows/VexoCalc_P.gif";
  std::ifstream in(bundled, std::ios::binary);
  std::string gif((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr size_t Palette = 13, Entries = 256;
  ASSERT_GT(gif.size(), Palette + 3 * Entries);
  constexpr uint32_t Changed = 0xFF00FF;
  bool found = false;
  for (size_t i = 0; i < Entries && !found; ++i) {
    char* rgb = gif.data() + Palette + 3 * i;
    if ((uint32_t(uint8_t(rgb[0])) << 16 | uint32_t(uint8_t(rgb[1])) << 8 | uint8_t(rgb[2])) !=
        ninePixel_)
      continue;
    rgb[0] = char(0xFF), rgb[1] = 0, rgb[2] = char(0xFF);
    found = true;
  }
  ASSERT_TRUE(found);
  const std::string folder = Home() + "/data/vexocalc/device/Windows";
  ASSERT_TRUE(fs::is_directory(folder));
  {
    std::ofstream out(folder + "/VexoCalc_P.gif", std::ios::binary);
    out << gif;
  }
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(ScreenPixel(window, x, y), Changed);

  // The calculator went on as it was.
  ClickKey(window, '=');
  ASSERT_EQ(RunCommand({"xdotool", "windowfocus", "--sync", window}).status, 0);
  ASSERT_EQ(RunCommand({"xdotool", "key", "ctrl+q"}).status, 0);
  EXPECT_EQ(Wait(program, 3s), 0);
  children_.clear();
  Finished next = RunCommand({Program, "--headless", "--registry",
                              Home() + "/config/vexocalc/registry.sqlite3", "--keys", ""});
  EXPECT_EQ(next.output, "4.\n");
}

TEST_F(ProgramWindow, DesktopKeysDriveTheCalculator) {
  pid_t program = Start();
  std::string window = WindowOf(program);
  ASSERT_FALSE(window.empty());
  ASSERT_EQ(RunCommand({"xdotool", "windowfocus", "--sync", window}).status, 0);

  // Nothing is on the clipboard yet, so Paste is greyed and Ctrl+V does nothing:
  // not even the end of the number being typed.
  Type("12");
  Keys({"ctrl+v"});
  Type("3");
  EXPECT_EQ(CopiedDisplay("123."), "123.");
  EXPECT_EQ(CopiedDisplay("123.", "ctrl+c", "primary"), "123.") << "Copy offers PRIMARY too";

  Keys({"Escape"});
  EXPECT_EQ(CopiedDisplay("0.", "ctrl+Insert"), "0.") << "Escape is the clear key";

  pid_t offer = Offer("clipboard", "7*2=");
  Keys({"ctrl+v"});
  EXPECT_EQ(CopiedDisplay("14."), "14.");
  offer = Offer("clipboard", "5+5=");
  Keys({"shift+Insert"});
  EXPECT_EQ(CopiedDisplay("10."), "10.");
  Stop(offer);

  // Left Alt and Super combinations type nothing.
  Keys({"Escape", "alt+e", "super+e", "alt+3"});
  Type("5");
  EXPECT_EQ(CopiedDisplay("5."), "5.");

  // F10 opens the Edit menu; the Escape that closes it clears nothing.
  Keys({"F10", "Escape"});
  EXPECT_EQ(CopiedDisplay("5."), "5.");

  // A middle click replays the primary selection by the rules of Paste.
  Keys({"Escape"});
  pid_t primary = Offer("primary", "9-1=");
  ASSERT_EQ(
      RunCommand({"xdotool", "mousemove", "--window", window, "100", "100", "click", "2"}).status,
      0);
  std::this_thread::sleep_for(300ms);
  Stop(primary);
  EXPECT_EQ(CopiedDisplay("8."), "8.");

  Keys({"ctrl+q"});
  EXPECT_EQ(Wait(program, 3s), 0);
  Forget(program);
}

TEST_F(ProgramWindow, TheEditMenuWorksFromTheKeyboard) {
  pid_t program = Start();
  std::string window = WindowOf(program);
  ASSERT_FALSE(window.empty());
  ASSERT_EQ(RunCommand({"xdotool", "windowfocus", "--sync", window}).status, 0);

  Type("12");
  Keys({"F10", "Down", "Return"});
  EXPECT_EQ(SelectionText("12.", "clipboard"), "12.") << "Down, Return chooses Copy";

  pid_t offer = Offer("clipboard", "7*2=");
  Keys({"Escape", "F10", "Down", "Down", "Return"});
  Stop(offer);
  EXPECT_EQ(CopiedDisplay("14."), "14.") << "Down, Down, Return chooses Paste";

  // Keys typed while the menu is open go to the menu: the 5 reaches no key, and
  // the letter of Copy chooses it rather than clearing.
  Type("3");
  Keys({"F10", "5", "c"});
  EXPECT_EQ(SelectionText("3.", "clipboard"), "3.");

  Keys({"ctrl+q"});
  EXPECT_EQ(Wait(program, 3s), 0);
  Forget(program);
}

TEST_F(ProgramWindow, TypedCharactersOfOtherScriptsTypeTheirKeysOrNothing) {
  struct Case {
    const char* typed;
    const char* shown;
  };
  // Before, every character above 255 was cut to its low 8 bits: 'у' (U+0443) was
  // the clear key 'C', 'а' (U+0430) the 0, 'ı' (U+0131) the 1.
  const Case cases[] = {
      {"1\u04432", "12."},     {"5\u0430", "5."},   {"2\u0131", "2."},    {"\u0663+\u06F4=", "7."},
      {"\uFF11\uFF12", "12."}, {"9\u22124=", "5."}, {"6\u00D77=", "42."}, {"8\u00F72=", "4."},
      {"\U0001F6001", "1."},   {"3\u20AC4", "34."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Finished run = RunCommand({Program, "--headless", "--keys", c.typed});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, std::string(c.shown) + "\n");
  }
}

// Each typed key is held 100 ms; the keys typed meanwhile wait and come in order.
TEST_F(ProgramWindow, KeysTypedFasterThanTheyAreHeldAllComeInOrder) {
  pid_t program = Start();
  std::string window = WindowOf(program);
  ASSERT_FALSE(window.empty());
  ASSERT_EQ(RunCommand({"xdotool", "windowfocus", "--sync", window}).status, 0);
  const std::string typed = "9876543-210=";
  ASSERT_EQ(RunCommand({"xdotool", "type", "--delay", "5", typed}).status, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100 * typed.size() + 500));
  Keys({"ctrl+q"});
  EXPECT_EQ(Wait(program, 3s), 0);
  Forget(program);
  EXPECT_EQ(Saved(), "9876333.\n");
}

// Another process holding the store's write lock (a settings command, sqlite3, a
// backup tool) while keys are typed: each key is taken and shown at once, and its
// state lands by itself once the lock is let go. Before, each key's save froze the
// window for the busy timeout of each of its six values.
TEST_F(ProgramWindow, KeysTypedWhileAnotherProcessLocksTheStoreAreTakenAndLandOnceItIsFree) {
  pid_t program = Start();
  std::string window = WindowOf(program);
  ASSERT_FALSE(window.empty());
  ASSERT_EQ(RunCommand({"xdotool", "windowfocus", "--sync", window}).status, 0);
  Type("7");
  ASSERT_EQ(Saved(), "7.\n");

  StoreWriteLock lock(Registry());
  ASSERT_TRUE(lock.Held());
  auto before = std::chrono::steady_clock::now();
  Type("c12+3=");
  EXPECT_EQ(CopiedDisplay("15."), "15.");
  EXPECT_LT(std::chrono::steady_clock::now() - before, 4s) << "the window froze at the keys";
  EXPECT_EQ(Saved(), "7.\n") << "nothing lands while the lock is held";

  lock.Release();
  std::string saved;
  for (int i = 0; i < 40 && (saved = Saved()) != "15.\n"; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(saved, "15.\n") << "the held state lands without another key";
  Keys({"ctrl+q"});
  EXPECT_EQ(Wait(program, 3s), 0);
  Forget(program);
}

struct Ending {
  const char* name;
  std::function<void(pid_t program, const std::string& window)> end;
};

class ProgramEnding : public ProgramWindow, public ::testing::WithParamInterface<Ending> {};

// Ended while typed keys wait their turn (each is held 100 ms): the program ends at
// once with the state of the keys it ran, and drops the keys still waiting. Before,
// it ran every waiting key first: about 6 s for 60 keys.
TEST_P(ProgramEnding, DuringFastTypingEndsPromptlyWithTheStateOfTheKeysRun) {
  // A new running sum after every second key: 1, 3, 6, 10, ...
  std::string typed;
  for (int i = 0; i < 30; ++i) typed += std::string(1, char('1' + i % 9)) + "+";
  pid_t program = Start();
  std::string window = WindowOf(program);
  ASSERT_FALSE(window.empty());
  ASSERT_EQ(RunCommand({"xdotool", "windowfocus", "--sync", window}).status, 0);
  ASSERT_EQ(RunCommand({"xdotool", "type", "--delay", "1", typed}).status, 0);
  std::this_thread::sleep_for(300ms);

  auto before = std::chrono::steady_clock::now();
  GetParam().end(program, window);
  EXPECT_EQ(Wait(program, 10s), 0);
  auto took = std::chrono::steady_clock::now() - before;
  Forget(program);
  std::printf("ended %lld ms after the %s\n",
              (long long)std::chrono::duration_cast<std::chrono::milliseconds>(took).count(),
              GetParam().name);
  EXPECT_LT(took, 1500ms);

  // The saved state is the state after some of the keys, whole.
  std::string script = "display\n";
  for (char key : typed) script += std::string("type ") + key + "\ndisplay\n";
  std::string states = Home() + "/states.txt";
  std::ofstream(states) << script;
  Finished shown = RunCommand({Program, "--headless", "--script", states});
  std::string saved = Saved();
  ASSERT_FALSE(saved.empty());
  EXPECT_NE(("\n" + shown.output).find("\n" + saved), std::string::npos)
      << saved << " is no state of the keys typed";
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ProgramEnding,
    ::testing::Values(
        Ending{"SIGTERM", [](pid_t program, const std::string&) { kill(program, SIGTERM); }},
        Ending{"SIGINT", [](pid_t program, const std::string&) { kill(program, SIGINT); }},
        Ending{"close",
               [](pid_t, const std::string& window) {
                 RunCommand({"xdotool", "windowclose", window});
               }}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

TEST_F(ProgramWindow, WindowDestroyedFromOutsideEndsTheProgramCleanly) {
  pid_t program = Start();
  std::string window = WindowOf(program);
  ASSERT_FALSE(window.empty());
  ASSERT_EQ(RunCommand({"xdotool", "windowfocus", "--sync", window}).status, 0);
  Type("6*7=");
  auto before = std::chrono::steady_clock::now();
  ASSERT_EQ(RunCommand({"xdotool", "windowclose", window}).status, 0);
  EXPECT_EQ(Wait(program, 3s), 0);
  std::printf("ended %lld ms after its window was destroyed\n",
              (long long)std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - before)
                  .count());
  Forget(program);
  EXPECT_EQ(Saved(), "42.\n");
  // Nothing is left to hand a next start over to: it opens its own window.
  pid_t next = Start();
  std::string again = WindowOf(next);
  ASSERT_FALSE(again.empty()) << "the next start found no window of its own";
  ASSERT_EQ(RunCommand({"xdotool", "windowfocus", "--sync", again}).status, 0);
  Keys({"ctrl+q"});
  EXPECT_EQ(Wait(next, 3s), 0);
  Forget(next);
}

// The window opens on its whole first frame, the bars painted with the face: a
// first frame without them would be followed at once by a second.
TEST_F(ProgramWindow, OpensOnItsWholeFirstFrame) {
#ifndef STARTPROBE
  GTEST_SKIP() << "tools/startprobe was not built (libxdamage-dev, libxtst-dev)";
#else
  // The top bar's clock repaints as a minute turns: not while the probe watches.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  if (local.tm_sec >= 55) std::this_thread::sleep_for(std::chrono::seconds(61 - local.tm_sec));
  Finished probe = RunCommand({STARTPROBE, "--", Program, "--zoom", std::to_string(Zoom)});
  ASSERT_EQ(probe.status, 0) << probe.output;
  EXPECT_NE(probe.output.find("\nrepaints 1\n"), std::string::npos) << probe.output;
#endif
}

TEST_F(ProgramWindow, LostDisplayEndsTheProgramWithOneLine) {
  if (!Have("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  // A server of its own, to be killed: Xvfb picks a free display and tells it.
  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  pid_t server =
      SpawnProgram({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                   {nullptr, out[1], true});
  close(out[1]);
  ASSERT_GT(server, 0);
  children_.push_back(server);
  std::string number;
  char c = 0;
  while (read(out[0], &c, 1) == 1 && c != '\n') number += c;
  close(out[0]);
  ASSERT_FALSE(number.empty()) << "the private X server did not start";
  std::string display = ":" + number;

  std::string log = Home() + "/stderr.txt";
  pid_t program = StartLogged({}, log, display);
  std::string window;
  for (int i = 0; i < 100 && window.empty(); ++i) {
    Finished found = RunCommand(
        {"env", "DISPLAY=" + display, "xdotool", "search", "--onlyvisible", "--class", "vexocalc"});
    window = found.output.substr(0, found.output.find('\n'));
    if (window.empty()) std::this_thread::sleep_for(50ms);
  }
  ASSERT_FALSE(window.empty());
  ASSERT_EQ(
      RunCommand({"env", "DISPLAY=" + display, "xdotool", "windowfocus", "--sync", window}).status,
      0);
  ASSERT_EQ(
      RunCommand({"env", "DISPLAY=" + display, "xdotool", "type", "--delay", "150", "5*5="}).status,
      0);
  std::this_thread::sleep_for(300ms);

  kill(server, SIGKILL);
  auto before = std::chrono::steady_clock::now();
  waitpid(server, nullptr, 0);
  Forget(server);
  EXPECT_EQ(Wait(program, 5s), 1);
  std::printf("ended %lld ms after its X server was killed\n",
              (long long)std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - before)
                  .count());
  Forget(program);
  std::string said = Read(log);
  EXPECT_EQ(said, "vexocalc: the connection to the display " + display + " was lost\n");
  EXPECT_EQ(Saved(), "25.\n") << "the store is intact";
}

TEST_F(ProgramWindow, SkinMessageBoxEndsWithTheProgram) {
  // No skin under this root: the program says so in a message box.
  std::string root = Home() + "/empty-root";
  fs::create_directories(root + "/Windows");
  pid_t program = Start({"--root", root});
  ASSERT_GT(program, 0);
  auto boxShown = [] {
    // The box is a window of its own with the caption and no class.
    return RunCommand({"sh", "-c", "xwininfo -root -tree | grep -c '\"Calculator\": ()'"}).output !=
           "0\n";
  };
  pid_t box = 0;
  for (int i = 0; i < 100 && !box; ++i) {
    std::string children =
        Read("/proc/" + std::to_string(program) + "/task/" + std::to_string(program) + "/children");
    if (!children.empty() && boxShown()) box = std::stoi(children);
    if (!box) std::this_thread::sleep_for(50ms);
  }
  ASSERT_GT(box, 0) << "no message box appeared";
  kill(program, SIGKILL);
  waitpid(program, nullptr, 0);
  Forget(program);
  // The box's process ends with the program (it may wait as a zombie for whoever
  // reaps the orphans), and its window goes.
  auto running = [box] {
    std::string stat = Read("/proc/" + std::to_string(box) + "/stat");
    size_t end = stat.rfind(')');
    return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] != 'Z';
  };
  for (int i = 0; i < 40 && running(); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(running()) << "the message box outlived the program";
  if (running()) kill(box, SIGKILL);
  EXPECT_FALSE(boxShown());
}

TEST_F(ProgramWindow, ZoomThatDoesNotFitTheDisplayIsLowered) {
  Finished screen = RunCommand({"xdotool", "getdisplaygeometry"});
  int width = 0, height = 0;
  ASSERT_EQ(std::sscanf(screen.output.c_str(), "%d %d", &width, &height), 2);
  int fits = std::max(1, std::min(width / 240, height / 320));
  ASSERT_LT(fits, 16);
  std::string log = Home() + "/zoom.txt";
  pid_t program = StartLogged({"--zoom", "16"}, log);
  std::string window = WindowOf(program);
  ASSERT_FALSE(window.empty());
  Finished geometry = RunCommand({"xdotool", "getwindowgeometry", window});
  int x = -1, y = -1, w = 0, h = 0;
  size_t at = geometry.output.find("Position: ");
  ASSERT_NE(at, std::string::npos) << geometry.output;
  std::sscanf(geometry.output.c_str() + at, "Position: %d,%d", &x, &y);
  at = geometry.output.find("Geometry: ");
  ASSERT_NE(at, std::string::npos) << geometry.output;
  std::sscanf(geometry.output.c_str() + at, "Geometry: %dx%d", &w, &h);
  EXPECT_EQ(w, 240 * fits);
  EXPECT_EQ(h, 320 * fits);
  EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= width && y + h <= height) << geometry.output;
  ASSERT_EQ(RunCommand({"xdotool", "windowfocus", "--sync", window}).status, 0);
  Keys({"ctrl+q"});
  EXPECT_EQ(Wait(program, 3s), 0);
  Forget(program);
  // The program's own lines (a sanitizer build adds its report after them).
  std::string said = Read(log);
  said = said.substr(
      0, said.find("\n---") == std::string::npos ? said.size() : said.find("\n---") + 1);
  EXPECT_EQ(said, "vexocalc: zoom 16 does not fit the display; using zoom " + std::to_string(fits) +
                      "\n");
}

// xfsettingsd is the clipboard manager of Xfce: what the calculator copied is
// handed to it at quit and stays readable, and nothing of it is left on the root
// window.
TEST_F(ProgramWindow, CopiedNumberOutlivesTheProgramWithAClipboardManager) {
  for (const char* tool : {"xfsettingsd", "dbus-run-session", "xprop"})
    if (!Have(tool)) GTEST_SKIP() << tool << " is not installed";
  RunCommand({"sh", "-c", "xprop -root -remove SDL_CUTBUFFER 2>/dev/null"});
  // The manager needs a session bus of its own for its settings; without the
  // accessibility bridge it starts nothing else on it.
  const std::string managerPid = Home() + "/manager.pid";
  int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_t session =
      SpawnProgram({"env", "NO_AT_BRIDGE=1", "GTK_A11Y=none", "dbus-run-session", "--", "sh", "-c",
                    "xfsettingsd --disable-wm-check & echo $! > \"$0\"; wait", managerPid},
                   {nullptr, quiet, true});
  close(quiet);
  ASSERT_GT(session, 0);
  children_.push_back(session);
  // Ended however the test ends, so that the session takes its bus with it: the X
  // server outlives the test, and other tests with it.
  struct AtExit {
    std::function<void()> run;
    ~AtExit() { run(); }
  } stopManager{[&] {
    if (std::string pid = Read(managerPid); !pid.empty()) kill(std::stoi(pid), SIGTERM);
    Wait(session, 5s);
    Forget(session);
  }};
  auto owner = [] { return RunCommand({X11PEER, "owner", "CLIPBOARD_MANAGER"}).output; };
  for (int i = 0; i < 100 && owner() == "0\n"; ++i) std::this_thread::sleep_for(50ms);
  ASSERT_NE(owner(), "0\n") << "xfsettingsd took no CLIPBOARD_MANAGER";

  // Every end hands over: the program's own quit, a signal and the window's close,
  // each passed on at once.
  const struct {
    const char* end;
    const char* typed;
    const char* copied;
  } ends[] = {{"ctrl+q", "6*7=", "42."}, {"SIGTERM", "c8*8=", "64."}, {"close", "c9*9=", "81."}};
  for (const auto& c : ends) {
    SCOPED_TRACE(c.end);
    pid_t program = Start();
    std::string window = WindowOf(program);
    ASSERT_FALSE(window.empty());
    ASSERT_EQ(RunCommand({"xdotool", "windowfocus", "--sync", window}).status, 0);
    Type(c.typed);
    ASSERT_EQ(CopiedDisplay(c.copied), c.copied);
    auto before = std::chrono::steady_clock::now();
    if (c.end == std::string("SIGTERM"))
      kill(program, SIGTERM);
    else if (c.end == std::string("close"))
      RunCommand({"xdotool", "windowclose", window});
    else
      Keys({c.end});
    EXPECT_EQ(Wait(program, 3s), 0);
    Forget(program);
    std::printf("ended by %s with the hand-over in %lld ms\n", c.end,
                (long long)std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - before)
                    .count());
    EXPECT_EQ(RunCommand({"xclip", "-o", "-selection", "clipboard"}).output, c.copied);
    std::string root = RunCommand({"xprop", "-root"}).output;
    EXPECT_EQ(root.find("SDL_CUTBUFFER"), std::string::npos);
    EXPECT_EQ(root.find(c.copied), std::string::npos);
  }
}

// Text dragged from another program onto the window pastes as the Edit menu does;
// a file, or a drop while the menu is open, does nothing.
TEST_F(ProgramWindow, TextDroppedOnTheWindowIsPasted) {
  pid_t program = Start();
  std::string window = WindowOf(program);
  ASSERT_FALSE(window.empty());
  ASSERT_EQ(RunCommand({"xdotool", "windowfocus", "--sync", window}).status, 0);
  auto drop = [&](const char* type, const char* text) {
    return RunCommand({X11PEER, "drop", window, type, text}).output;
  };
  EXPECT_EQ(drop("text/plain", "12+3="), "accepted\n");
  EXPECT_EQ(CopiedDisplay("15."), "15.");
  EXPECT_EQ(drop("text/uri-list", "file:///etc/hostname"), "accepted\n");
  Keys({"F10"});
  EXPECT_EQ(drop("text/plain", "9*9="), "accepted\n");
  Keys({"Escape"});
  EXPECT_EQ(CopiedDisplay("15."), "15.") << "neither the file nor the drop on the menu pasted";
  Keys({"ctrl+q"});
  EXPECT_EQ(Wait(program, 3s), 0);
  Forget(program);
}

// A window start whose skin cannot be loaded: the message box first, then (once it
// is closed) the fallback program, and the program ends with status 0; standard
// error names the host file tried and the way back.
TEST_F(ProgramWindow, MissingSkinShowsTheMessageThenStartsTheFallback) {
  ASSERT_EQ(RunCommand({Program, "settings", "set", "SkinFolder", "\\Nowhere"}).status, 0);
  std::string windows = Home() + "/data/vexocalc/device/Windows";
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
  EXPECT_NE(said.find(Home() + "/data/vexocalc/device/Nowhere/VexoCalc_P.gif"), std::string::npos)
      << said;
  EXPECT_NE(said.find("vexocalc settings reset SkinFolder"), std::string::npos) << said;
  EXPECT_EQ(said.find("headless"), std::string::npos) << said;
}
