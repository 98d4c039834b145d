// Finding the window of another instance: a private folder, a live listener answered
// by a second process, stale sockets, and requests that are not ours.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Device.h"
#include "platform/system/src/SingleInstance.h"
#include "platform/Window.h"
#include "support/TempFolder.h"
#include "support/UnixSocket.h"

namespace fs = std::filesystem;

namespace {

// Sets a variable for the life of the object, or removes it when value is nullopt, and puts the
// earlier state back in the destructor. Objects for one variable may nest: a local in a test body
// is destroyed before TearDown resets runtime_, so the values unwind in reverse order.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    // Copied into a string before the change, because the pointer from getenv may no longer be
    // valid after setenv or unsetenv.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers here pass string
  // literals.
  const char* name_;
  // Empty when the variable was not set at all, which the destructor must tell apart from one set
  // to an empty string.
  std::optional<std::string> old_;
};

class SingleInstanceTest : public ::testing::Test {
 protected:
  // Points the runtime folder into this test's own temporary folder before anything listens, so a
  // test neither meets nor disturbs an instance the user is running.
  void SetUp() override {
    runtime_.emplace("XDG_RUNTIME_DIR", Root().string());
    // What DeviceStart hands on from the program's configuration.
    SingleInstanceUseName("vexocalc");
  }
  // Stops the listener while XDG_RUNTIME_DIR still names the temporary folder. It also runs after
  // tests that stopped it themselves or never listened.
  void TearDown() override {
    SingleInstanceStop();
    runtime_.reset();
  }

  const fs::path& Root() const { return root_.Path(); }
  fs::path Folder() const { return Root() / "vexocalc"; }
  // The socket of the display the tests run on, as the listener names it.
  fs::path Socket() const {
    // An empty DISPLAY counts as unset. With DISPLAY ":1" the result is vexocalc/x11-1 below the
    // root; with no DISPLAY and an empty WAYLAND_DISPLAY it is vexocalc/wayland-wayland-0.
    const char* display = std::getenv("DISPLAY");
    return Folder() / SingleInstanceDisplayName(display && *display ? "x11" : "wayland", display,
                                                std::getenv("WAYLAND_DISPLAY"));
  }

  // Runs body in a child process while this one answers requests; the child's
  // exit code is the result (0 when all its expectations held).
  int RunPeer(const std::function<int()>& body) {
    // The child works on a copy of this process, so expectations or counters changed there are
    // lost here; only the exit code comes back, and it holds just 8 bits. Leaving by _exit skips
    // the destructors, so the child does not remove the temporary folder this process still uses.
    pid_t child = fork();
    if (child == 0) _exit(body());
    SingleInstanceReader reader;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    // WNOHANG gives 0 while the child runs. This process must keep serving meanwhile, since the
    // child's calls wait for its answers.
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        // A child that hangs is killed and then reaped, so the test ends with -1 and leaves no
        // process behind.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return -1;
      }
      // What the desktop host's watcher and interface threads do, in one.
      std::vector<pollfd> fds;
      // A negative limit means that the reader sets no deadline. The wait is capped at 20 ms so
      // that the child's end is noticed soon: -1 gives 20, 300 gives 20, and 5 stays 5.
      int limit = reader.AddTo(fds);
      // A poll that times out returns 0 and still reaches Process, so the reader gets its turn
      // when no descriptor is ready. Requests are served only when Process returns true.
      if (!fds.empty() &&
          poll(fds.data(), nfds_t(fds.size()), limit < 0 ? 20 : std::min(limit, 20)) >= 0 &&
          reader.Process(fds, 0))
        SingleInstanceServe();
      else if (fds.empty())
        usleep(5000);
    }
    // A child ended by a signal has no exit code and gives -1, which no body can return as its own
    // result.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Declared before runtime_, so it is destroyed after it and the folder outlasts the variable
  // that names it.
  TempFolder root_{"vexo-instance"};
  std::optional<ScopedEnv> runtime_;
};

// A listening instance with a window of the class and title the peers ask for.
class ListeningInstanceTest : public SingleInstanceTest {
 protected:
  // Listening comes last, so the window exists before the first request can arrive. A failed
  // ASSERT leaves only this function and TearDown still runs, which is why started_ and window_
  // record how far the setup came.
  void SetUp() override {
    SingleInstanceTest::SetUp();
    DeviceConfig config;
    // The single = is meant: it keeps the result for TearDown as well as checking it.
    ASSERT_TRUE(started_ = DeviceStart(config));
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = u"VexoInstanceTest";
    ASSERT_NE(RegisterClassW(&wc), 0);
    window_ =
        CreateWindowExW(0, u"VexoInstanceTest", u"Calculator", 0, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(SingleInstanceListen());
  }
  // Undoes the setup from the window outwards: a class cannot be unregistered while a window of it
  // exists, and both need the device. The base class then stops the listener.
  void TearDown() override {
    if (window_) DestroyWindow(window_);
    if (started_) {
      UnregisterClassW(u"VexoInstanceTest", nullptr);
      DeviceStop();
    }
    SingleInstanceTest::TearDown();
  }

 private:
  static LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
  }

  bool started_ = false;
  HWND window_ = nullptr;
};

// Lives outside the test so that the raise handler can count without capturing anything.
int raises = 0;

TEST_F(SingleInstanceTest, ListensInAPrivateFolder) {
  ASSERT_TRUE(SingleInstanceListen());
  EXPECT_TRUE(SingleInstanceListen()) << "a second call by the listener changes nothing";
  EXPECT_GE(SingleInstanceDescriptor(), 0);
  struct stat info {};
  // lstat does not follow a link, so a symbolic link to a private folder would fail the next
  // check.
  ASSERT_EQ(lstat(Folder().c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // The listener itself never asks: no other instance can be running.
  EXPECT_FALSE(SingleInstanceFindRemote(u"Any", u""));
  // Stopping must both drop the descriptor and remove the socket file, so that a later start finds
  // nothing to connect to.
  SingleInstanceStop();
  EXPECT_EQ(SingleInstanceDescriptor(), -1);
  EXPECT_FALSE(fs::exists(Socket()));
}

// Each case puts something in the folder's place before the listener starts. Only a real folder
// with too wide a mode is mended, to 0700; a link or a file makes the listener refuse.
TEST_F(SingleInstanceTest, FolderThatIsNotPrivateIsMendedOrRefused) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> prepare;
    bool listens;
  };
  const Case cases[] = {
      {"open to everyone: made private",
       [](const fs::path& f) {
         fs::create_directory(f);
         // A separate chmod is needed because the umask narrows the mode that create_directory
         // gives.
         chmod(f.c_str(), 0777);
       },
       true},
      {"a symbolic link to elsewhere",
       [](const fs::path& f) {
         fs::create_directory(f.parent_path() / "elsewhere");
         fs::create_directory_symlink(f.parent_path() / "elsewhere", f);
       },
       false},
      {"a plain file", [](const fs::path& f) { std::fclose(std::fopen(f.c_str(), "w")); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the case before left. For a symbolic link remove_all deletes the link and not
    // its target, so "elsewhere" is removed on its own.
    fs::remove_all(Folder());
    fs::remove_all(Root() / "elsewhere");
    c.prepare(Folder());
    EXPECT_EQ(SingleInstanceListen(), c.listens);
    if (c.listens) {
      struct stat info {};
      ASSERT_EQ(stat(Folder().c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    // Needed before the next case: a call by a process that already listens succeeds without
    // looking at the folder anew.
    SingleInstanceStop();
  }
}

TEST_F(SingleInstanceTest, FolderOfAnotherUserIsRefused) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to make a folder of another user";
  fs::create_directory(Folder());
  // The mode is already right, so the owner is the only reason left for a refusal.
  chmod(Folder().c_str(), 0700);
  ASSERT_EQ(chown(Folder().c_str(), 65534, 65534), 0);
  EXPECT_FALSE(SingleInstanceListen());
  EXPECT_FALSE(SingleInstanceFindRemote(u"Any", u""));
}

// Follows one folder through three starts: made under TMPDIR with a name that cannot be foretold,
// found again by the next start, and given up once something else stands in its place.
TEST_F(SingleInstanceTest, WithoutRuntimeFolderAPrivateFolderIsMadeAndRecorded) {
  // Hides the value from SetUp until the end of this test; TMPDIR and XDG_CACHE_HOME are moved
  // too, so the user's own folders stay untouched.
  ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
  ScopedEnv temporary("TMPDIR", (Root() / "tmp").string());
  ScopedEnv cache("XDG_CACHE_HOME", (Root() / "cache").string());
  fs::create_directory(Root() / "tmp");
  // What a squatter prepares under the name a fixed scheme would use.
  fs::create_directory(Root() / "tmp" / ("vexocalc-" + std::to_string(getuid())));
  ASSERT_TRUE(SingleInstanceListen());
  // Read while listening, since the folder's name is not known beforehand and Socket() assumes the
  // runtime folder.
  fs::path folder = fs::path(SingleInstanceSocketPath()).parent_path();
  SingleInstanceStop();
  EXPECT_EQ(folder.parent_path(), Root() / "tmp");
  EXPECT_NE(folder.filename(), "vexocalc-" + std::to_string(getuid()));
  struct stat info {};
  ASSERT_EQ(lstat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // The next start takes the same folder, so it finds the first.
  ASSERT_TRUE(SingleInstanceListen());
  EXPECT_EQ(fs::path(SingleInstanceSocketPath()).parent_path(), folder);
  SingleInstanceStop();
  // The recorded folder replaced by someone else's: a new one, said in one line.
  fs::remove_all(folder);
  // The link leads to an existing folder, so a check that followed links would accept it.
  fs::create_directory_symlink(Root() / "tmp", folder);
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(SingleInstanceListen());
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(fs::path(SingleInstanceSocketPath()).parent_path(), folder);
  EXPECT_NE(said.find(folder.string()), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST_F(SingleInstanceTest, ARuntimeFolderThatCannotServeIsRefusedInOneLineThatSaysWhy) {
  // A Unix socket address on Linux holds 108 bytes of path, so 110 letters exceed it however short
  // the root is, while still being a legal folder name.
  fs::path deep = Root() / std::string(110, 'd');
  fs::create_directory(deep);
  const struct {
    fs::path runtime;
    std::string why;
  } cases[] = {
      {deep, "longer than a socket address holds"},
      {Root() / "gone", (Root() / "gone").string() + " ($XDG_RUNTIME_DIR) does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime.string());
    SingleInstanceStop();  // each case reports anew
    ::testing::internal::CaptureStderr();
    // Both calls fail for the same reason, yet the count below allows one line for the two
    // together.
    EXPECT_FALSE(SingleInstanceListen());
    EXPECT_FALSE(SingleInstanceFindRemote(u"Any", u""));
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(c.why), std::string::npos) << said;
  }
}

// Without the program's name the folder would be the runtime folder itself.
TEST_F(SingleInstanceTest, WithoutAProgramNameThereIsNoFolder) {
  // Replaces the name given in SetUp; the next test's SetUp sets it again.
  SingleInstanceUseName("");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(SingleInstanceListen());
  EXPECT_FALSE(SingleInstanceFindRemote(u"Any", u""));
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_TRUE(fs::is_empty(Root())) << "nothing is made in the shared runtime folder";
}

// Spellings of one display must give one file name, or two instances would miss each other. For X
// the screen, leading zeros and a local host are dropped, and another host is kept. Text that does
// not parse is escaped whole, so "../x:1.y" has no slash left to lead out of the folder. For
// Wayland the last part of the path counts, with wayland-0 when the variable is unset or empty.
TEST(SingleInstanceName, OneDisplayHasOneName) {
  const struct {
    const char* driver;
    const char* display;
    const char* wayland;
    const char* name;
  } cases[] = {
      {"x11", ":1", nullptr, "x11-1"},
      {"x11", ":1.0", nullptr, "x11-1"},
      {"x11", ":1.1", nullptr, "x11-1"},  // the screens of one server
      {"x11", "unix:1", nullptr, "x11-1"},
      {"x11", "localhost:1", nullptr, "x11-1"},
      {"x11", ":01", nullptr, "x11-1"},
      {"x11", ":0", nullptr, "x11-0"},
      {"x11", ":00", nullptr, "x11-0"},
      {"x11", ":10", "wayland-1", "x11-10"},  // the X driver: WAYLAND_DISPLAY is no matter
      {"x11", "desk.example:2.0", nullptr, "x11-desk.example-2"},
      {"x11", "odd display", nullptr, "x11-odd%20display"},
      {"x11", "../x:1.y", nullptr, "x11-..%2Fx%3A1.y"},
      {"wayland", ":1", nullptr, "wayland-wayland-0"},
      {"wayland", nullptr, "", "wayland-wayland-0"},
      {"wayland", nullptr, "wayland-1", "wayland-wayland-1"},
      {"wayland", nullptr, "/run/user/1000/wayland-1", "wayland-wayland-1"},
      {"wayland", nullptr, "/tmp/my weston/", "wayland-my%20weston"},
  };
  // Null pointers are shown as "-", because streaming a null char pointer is not allowed.
  for (const auto& c : cases)
    EXPECT_EQ(SingleInstanceDisplayName(c.driver, c.display, c.wayland), c.name)
        << c.driver << " " << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-");
}

TEST_F(ListeningInstanceTest, SecondProcessFindsAndRaisesTheFirst) {
  raises = 0;
  SingleInstanceSetRaiseHandler([] { ++raises; });

  std::string socketPath = Socket().string();
  // The peer is a fork and inherits the listener's state, yet it must act as another instance: its
  // searches have to go through the socket, where the listener's own search gives false at once.
  // Each failed step sets its own bit, and the sum stays below 128, so it fits an exit code.
  int result = RunPeer([&] {
    int failures = 0;
    // A request that is not ours is dropped without disturbing the listener.
    int fd = ConnectTo(socketPath);
    if (fd >= 0) {
      const char junk[] = "GET / HTTP/1.0\r\n\r\n\xff\xff\xff\xff";
      if (write(fd, junk, sizeof junk) < 0) failures |= 64;
      char reply;
      // Blocks until the listener lets go of the connection. End of file or an error both pass;
      // only a byte sent back counts as an answer.
      if (read(fd, &reply, 1) > 0) failures |= 32;
      close(fd);
    }
    if (!SingleInstanceFindRemote(u"VexoInstanceTest", u"Calculator")) failures |= 1;
    // The class is matched without regard to case, and an empty title matches any window of the
    // class.
    if (!SingleInstanceFindRemote(u"vexoinstancetest", u"")) failures |= 2;
    if (SingleInstanceFindRemote(u"VexoInstanceTest", u"Other")) failures |= 4;
    if (!SingleInstanceRaiseRemote(u"VexoInstanceTest", u"Calculator")) failures |= 8;
    if (SingleInstanceListen()) failures |= 16;  // the first one is alive
    return failures;
  });
  EXPECT_EQ(result, 0) << "bits: 1 found, 2 any title, 4 other title, 8 raise, 16 listen, "
                          "32 answered junk, 64 write";
  // The handler runs in this process, so its counter sees the peer's request. Exactly one raise
  // also shows that the searches before it raised nothing.
  EXPECT_EQ(raises, 1);
  SingleInstanceSetRaiseHandler(nullptr);
}

// Connections that never send a request are read beside the real one, not before it.
TEST_F(ListeningInstanceTest, IdleClientsHoldNoOneUp) {
  std::string socketPath = Socket().string();
  int result = RunPeer([&] {
    // All eight connections are open before the real request, so a listener that read its clients
    // in turn would meet them first.
    std::vector<int> idle;
    for (int i = 0; i < 8; ++i) {
      int fd = ConnectTo(socketPath);
      if (fd < 0) return 1;
      idle.push_back(fd);
    }
    auto start = std::chrono::steady_clock::now();
    bool found = SingleInstanceFindRemote(u"VexoInstanceTest", u"Calculator");
    auto took = std::chrono::steady_clock::now() - start;
    for (int fd : idle) close(fd);
    if (!found) return 2;
    // Waiting out even one idle client would take the whole read limit, so an answer in less time
    // shows that the request was read beside them.
    return took < std::chrono::milliseconds(SingleInstanceReader::ReadLimitMs) ? 0 : 3;
  });
  EXPECT_EQ(result, 0) << "1 connect, 2 not found, 3 held up by the idle clients";
}

// A listener that is stopped (SIGSTOP) answers nothing: a client gives up in time.
TEST_F(SingleInstanceTest, AStoppedListenerIsGivenUpWithinTheHandOverLimit) {
  // The pipe tells this process when the child listens, so the timing below does not include its
  // start.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t listener = fork();
  if (listener == 0) {
    // Listening happens after the fork, so the socket and the lock belong to the child alone.
    char ok = SingleInstanceListen() ? 1 : 0;
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    // The kernel still queues connections for a stopped process, so a client can connect but gets
    // no reply.
    raise(SIGSTOP);
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  close(ready[0]);
  close(ready[1]);
  ASSERT_EQ(ok, 1);
  auto start = std::chrono::steady_clock::now();
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(SingleInstanceFindRemote(u"Any", u""));
  std::string said = ::testing::internal::GetCapturedStderr();
  auto took = std::chrono::steady_clock::now() - start;
  // The lower bound shows that the client really waited for an answer, with 100 ms of slack; the
  // upper one shows that it did not wait much beyond the limit.
  EXPECT_GE(took, std::chrono::milliseconds(HandOverMs - 100));
  EXPECT_LT(took, std::chrono::milliseconds(HandOverMs + 500));
  EXPECT_NE(said.find("did not answer"), std::string::npos) << said;
  EXPECT_FALSE(SingleInstanceListen()) << "the stopped one still holds the lock";
  // SIGKILL ends a stopped process without a SIGCONT first, and waitpid then reaps it.
  kill(listener, SIGKILL);
  waitpid(listener, nullptr, 0);
}

TEST_F(SingleInstanceTest, StaleSocketCountsAsNoneAndIsReplaced) {
  // The folder is made by hand with the mode the listener demands, so the socket file is the only
  // thing out of order.
  fs::create_directory(Folder());
  chmod(Folder().c_str(), 0700);
  ASSERT_TRUE(LeaveStaleSocket(Socket()));
  ASSERT_TRUE(fs::exists(Socket()));

  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(SingleInstanceFindRemote(u"VexoInstanceTest", u"Calculator"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1))
      << "a stale socket must not make the start wait";

  ASSERT_TRUE(SingleInstanceListen());
  // This fixture starts no device and has no window, so the peer must be told no. A peer that got
  // stuck would give -1 instead of 0.
  EXPECT_EQ(RunPeer([] { return SingleInstanceFindRemote(u"None", u"") ? 1 : 0; }), 0)
      << "the new listener answers (no such window)";
}

}  // namespace
