// One calculator per user and display, and one that cannot be stalled: a second
// plain start hands over to the running calculator on its display, or opens its own
// window when that one is on another display, stopped, or the socket cannot be made;
// scripts in a window never hand over. All need the desktop host, so an X display.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "reliability/Program.h"
#include "support/UnixSocket.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Whether the process shows a window on the display, within the timeout.
bool ShowsWindow(pid_t pid, const std::string& display, std::chrono::milliseconds timeout) {
  auto end = Clock::now() + timeout;
  std::string command = "DISPLAY=" + display + " xdotool search --onlyvisible --pid " +
                        std::to_string(pid) + " >/dev/null 2>&1";
  do {
    if (std::system(command.c_str()) == 0) return true;
    std::this_thread::sleep_for(30ms);
  } while (Clock::now() < end);
  return false;
}

// The program's own lines on stderr (a sanitizer's report at exit is not the program's).
int ProgramLines(const std::string& err) {
  std::istringstream in(err);
  int lines = 0;
  for (std::string line; std::getline(in, line);) lines += line.rfind("vexocalc:", 0) == 0;
  return lines;
}

bool Running(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

// The socket's number of the X display the tests run on (":99" or ":99.0" gives 99).
std::string DisplayNumber(const std::string& display) {
  std::string number = display.substr(display.rfind(':') + 1);
  return number.substr(0, number.find('.'));
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display) GTEST_SKIP() << "needs an X display";
    display_ = display;
    if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "needs xdotool";
    first_.InstallBundledSkin();
    other_.InstallBundledSkin();
  }

  void TearDown() override {
    for (auto& [box, pid] : started_) {
      kill(-pid, SIGCONT);
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  // A plain start, the user's calculator, in a sandbox but with the first one's
  // runtime folder: both are the same user's.
  RunOptions Plain(const Sandbox& box, std::vector<std::string> environment = {}) {
    RunOptions o;
    o.args = {"--root", box.Root(), "--registry", box.Store()};
    o.withDisplay = true;
    o.environment = {"XDG_RUNTIME_DIR=" + first_.Path("runtime")};
    o.environment.insert(o.environment.end(), environment.begin(), environment.end());
    o.timeout = 20s;
    return o;
  }
  pid_t StartPlain(const Sandbox& box, std::vector<std::string> environment = {}) {
    pid_t pid = box.Start(Plain(box, environment));
    if (pid > 0) started_.push_back({&box, pid});
    return pid;
  }
  // The first calculator, its window up.
  pid_t StartFirst() {
    pid_t pid = StartPlain(first_);
    EXPECT_TRUE(ShowsWindow(pid, display_, 10s)) << "the first calculator never showed";
    return pid;
  }
  void Forget(pid_t pid) {
    std::erase_if(started_, [&](const auto& entry) { return entry.second == pid; });
  }
  std::string SocketPath() const {
    return first_.Path("runtime/vexocalc/x11-" + DisplayNumber(display_));
  }

  std::string display_;
  Sandbox first_;
  Sandbox other_;  // the second start's own
  std::vector<std::pair<const Sandbox*, pid_t>> started_;
};

TEST_F(SingleInstanceTest, SecondStartHandsOverToAnIdleFirst) {
  pid_t first = StartFirst();
  RunOptions second = Plain(other_);
  RunResult r = other_.Run(second);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_LT(r.seconds, 2.0) << "the hand-over took its time";
  EXPECT_TRUE(Running(first)) << "the first calculator must keep running";
  RecordProperty("hand_over_seconds", std::to_string(r.seconds));
}

// Scripts in a window run a device of their own: they neither hand over nor take
// the user's store, and the running calculator is untouched.
TEST_F(SingleInstanceTest, ScriptsInAWindowRunBesideTheCalculator) {
  pid_t first = StartFirst();
  for (const std::vector<std::string>& drive :
       {std::vector<std::string>{"--keys", "2+3="}, std::vector<std::string>{"--script", "-"}}) {
    RunOptions o;
    o.args = {"--window", "--root", first_.Root()};
    o.args.insert(o.args.end(), drive.begin(), drive.end());
    o.input = "type 2+3=\ndisplay\n";
    o.withDisplay = true;
    o.environment = {"XDG_RUNTIME_DIR=" + first_.Path("runtime")};
    auto start = Clock::now();
    RunResult r = first_.Run(o);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "5.\n") << drive[0];
    RecordProperty(drive[0].substr(2) + "_seconds", std::to_string(SecondsSince(start)));
  }
  EXPECT_TRUE(Running(first));
  // Nothing of the scripts reached the store the program uses by default.
  EXPECT_FALSE(FileExists(first_.Path("config/vexocalc/registry.sqlite3")));
  // And the calculator still answers a start: its listener was not taken over.
  EXPECT_EQ(other_.Run(Plain(other_)).exitCode, 0);
  EXPECT_TRUE(Running(first));
}

TEST_F(SingleInstanceTest, AStartOnAnotherDisplayOpensItsOwnWindow) {
  // A second X server of our own; its number is free when its socket file is not there.
  int number = 150 + int(getpid() % 50);
  while (FileExists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;
  std::string second = ":" + std::to_string(number);
  pid_t server = fork();
  if (server == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execlp("Xvfb", "Xvfb", second.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
           nullptr);
    _exit(127);
  }
  ASSERT_GT(server, 0);
  for (int i = 0; i < 200 && !FileExists("/tmp/.X11-unix/X" + std::to_string(number)); ++i)
    std::this_thread::sleep_for(20ms);

  pid_t first = StartFirst();
  auto start = Clock::now();
  pid_t there = StartPlain(other_, {"DISPLAY=" + second + ".0"});
  bool shown = ShowsWindow(there, second, 10s);
  double seconds = SecondsSince(start);
  EXPECT_TRUE(shown) << "no window on the second display";
  EXPECT_TRUE(Running(there));
  EXPECT_TRUE(Running(first));
  RecordProperty("second_display_window_seconds", std::to_string(seconds));
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
}

TEST_F(SingleInstanceTest, AStoppedCalculatorIsGivenUpAndTheStartOpensItsOwn) {
  pid_t first = StartFirst();
  ASSERT_EQ(kill(first, SIGSTOP), 0);
  auto start = Clock::now();
  pid_t second = StartPlain(other_);
  bool shown = ShowsWindow(second, display_, 10s);
  double seconds = SecondsSince(start);
  EXPECT_TRUE(shown) << "the second start never opened its window";
  EXPECT_LT(seconds, 3.0) << "the second start waited for the stopped one";
  RecordProperty("window_after_seconds", std::to_string(seconds));
  std::string said = ReadFile(other_.Path("stderr"));
  EXPECT_EQ(ProgramLines(said), 1) << said;
  EXPECT_NE(said.find("did not answer"), std::string::npos) << said;
  kill(first, SIGCONT);
  EXPECT_TRUE(Running(first));
}

TEST_F(SingleInstanceTest, IdleConnectionsDoNotDelayAHandOver) {
  pid_t first = StartFirst();
  std::vector<int> idle;
  for (int i = 0; i < 8; ++i) {
    int fd = ConnectTo(SocketPath());
    ASSERT_GE(fd, 0) << SocketPath();
    idle.push_back(fd);
  }
  RunResult r = other_.Run(Plain(other_));
  for (int fd : idle) close(fd);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_LT(r.seconds, 1.5) << "idle clients held up the hand-over";
  EXPECT_TRUE(Running(first));
  RecordProperty("hand_over_seconds", std::to_string(r.seconds));
}

// Where no socket can be made, the calculator says why in one line and runs alone.
TEST_F(SingleInstanceTest, NoSocketIsOneLineAndTheCalculatorRuns) {
  std::string deep = first_.Path(std::string(120, 'r'));
  ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  const std::string gone = first_.Path("gone");
  const struct {
    std::string runtime, why;
  } cases[] = {
      {deep, "longer than a socket address holds"},
      {gone, gone + " ($XDG_RUNTIME_DIR) does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    pid_t pid = StartPlain(first_, {"XDG_RUNTIME_DIR=" + c.runtime});
    EXPECT_TRUE(ShowsWindow(pid, display_, 10s)) << "the calculator did not run";
    kill(pid, SIGTERM);
    RunResult r = first_.Wait(pid, Plain(first_), Clock::now());
    Forget(pid);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(ProgramLines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
  }
}

// Without a runtime folder the socket's folder is made by mkdtemp and recorded in the
// cache: a folder someone else made under the old fixed name, or in place of the
// recorded one, is never used.
TEST_F(SingleInstanceTest, WithoutARuntimeFolderNoSquatterStopsTheCalculator) {
  std::string temporary = first_.Path("tmp");
  ASSERT_EQ(mkdir(temporary.c_str(), 0777), 0);
  std::string fixedName = temporary + "/vexocalc-" + std::to_string(getuid());
  ASSERT_EQ(mkdir(fixedName.c_str(), 0777), 0);
  if (getuid() == 0) {
    ASSERT_EQ(chown(fixedName.c_str(), 65534, 65534), 0);
  }
  // The same user's starts share the cache folder where the folder is recorded.
  std::vector<std::string> noRuntime = {"XDG_RUNTIME_DIR=", "TMPDIR=" + temporary,
                                        "XDG_CACHE_HOME=" + first_.Path("cache")};

  pid_t pid = StartPlain(first_, noRuntime);
  ASSERT_TRUE(ShowsWindow(pid, display_, 10s));
  std::string record = ReadFile(first_.Path("cache/vexocalc/instance-folder-") + [] {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return std::string(name);
  }());
  ASSERT_EQ(record.rfind(temporary + "/vexocalc-", 0), 0u) << record;
  std::string folder = record.substr(0, record.find('\n'));
  EXPECT_NE(folder, fixedName);
  // A second start finds the first through the recorded folder.
  RunResult handed = other_.Run(Plain(other_, noRuntime));
  EXPECT_EQ(handed.exitCode, 0) << handed.err;
  EXPECT_LT(handed.seconds, 2.0);
  kill(pid, SIGTERM);
  RunResult r = first_.Wait(pid, Plain(first_), Clock::now());
  Forget(pid);
  EXPECT_EQ(ProgramLines(r.err), 0) << "a squatted fixed name is nobody's business now: " << r.err;

  // Someone takes the recorded folder's name after it was removed.
  std::filesystem::remove_all(folder);
  ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
  if (getuid() == 0) {
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
  }
  pid = StartPlain(first_, noRuntime);
  EXPECT_TRUE(ShowsWindow(pid, display_, 10s)) << "the calculator did not run";
  kill(pid, SIGTERM);
  r = first_.Wait(pid, Plain(first_), Clock::now());
  Forget(pid);
  EXPECT_EQ(ProgramLines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find(folder), std::string::npos) << r.err;
}

TEST_F(SingleInstanceTest, StaleSocketDoesNotStopACleanStart) {
  std::string folder = first_.Path("runtime/vexocalc");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_TRUE(LeaveStaleSocket(SocketPath())) << SocketPath();

  auto start = Clock::now();
  pid_t pid = StartPlain(first_);
  EXPECT_TRUE(ShowsWindow(pid, display_, 10s));
  EXPECT_LT(SecondsSince(start), 5.0);
}

// Names in the private runtime folder taken by something other than the
// calculator's own lock and socket (a folder, a link, another user's file):
// the first start says so and takes them back, and a second start still finds it.
TEST_F(SingleInstanceTest, NamesTakenInTheRuntimeFolderAreTakenBack) {
  namespace fs = std::filesystem;
  const std::string folder = first_.Path("runtime/vexocalc");
  const std::string socket = SocketPath();
  struct Case {
    const char* name;
    std::string path;
    std::function<void(const std::string&)> plant;
    bool needsRoot = false;  // to give a file to another user
  };
  auto folderWithAFile = [](const std::string& p) {
    fs::create_directories(p);
    WriteFile(p + "/inside", "x");
  };
  const Case cases[] = {
      {"a folder as the lock", socket + ".lock", folderWithAFile},
      {"a link as the lock", socket + ".lock",
       [&](const std::string& p) {
         WriteFile(first_.Path("elsewhere"), "");
         fs::create_symlink(first_.Path("elsewhere"), p);
       }},
      {"another user's lock", socket + ".lock",
       [](const std::string& p) {
         WriteFile(p, "");
         ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
       },
       true},
      {"a folder as the socket", socket, folderWithAFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && getuid() != 0) continue;
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    c.plant(c.path);
    pid_t first = StartFirst();
    Sandbox other;
    other.InstallBundledSkin();
    RunResult handed = other.Run(Plain(other));
    EXPECT_EQ(handed.exitCode, 0) << handed.err;
    EXPECT_LT(handed.seconds, 2.0);
    kill(first, SIGTERM);
    RunResult r = first_.Wait(first, Plain(first_), Clock::now());
    Forget(first);
    EXPECT_EQ(ProgramLines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("vexocalc: " + c.path + " is in the way of the single instance"),
              std::string::npos)
        << r.err;
  }
}

// The record of the private folder replaced by a FIFO: the start does not wait for a
// writer, it makes a folder of its own and records that.
TEST_F(SingleInstanceTest, AFifoAsTheInstanceRecordDoesNotHoldTheStart) {
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  std::filesystem::create_directories(first_.Path("cache/vexocalc"));
  const std::string record = first_.Path("cache/vexocalc/instance-folder-") + host;
  ASSERT_EQ(mkfifo(record.c_str(), 0600), 0);
  pid_t pid = StartPlain(first_, {"XDG_RUNTIME_DIR=", "TMPDIR=" + first_.Base()});
  EXPECT_TRUE(ShowsWindow(pid, display_, 10s)) << "the start waited for a writer of the FIFO";
  struct stat st {};
  EXPECT_TRUE(stat(record.c_str(), &st) == 0 && S_ISREG(st.st_mode));
}

}  // namespace
