// Finding the window of another instance: a private folder, a live listener answered
// by a second process, stale sockets, and requests that are not ours.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/Device.h"
#include "platform/src/SingleInstance.h"
#include "platform/Window.h"

namespace fs = std::filesystem;

namespace {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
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
  const char* name_;
  std::optional<std::string> old_;
};

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vexo-instance-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    runtime_.emplace("XDG_RUNTIME_DIR", root_.string());
  }
  void TearDown() override {
    SingleInstanceStop();
    runtime_.reset();
    fs::remove_all(root_);
  }

  fs::path Folder() const { return root_ / "vexocalc"; }

  // Runs body in a child process while this one answers requests; the child's
  // exit code is the result (0 when all its expectations held).
  int RunPeer(const std::function<int()>& body) {
    pid_t child = fork();
    if (child == 0) _exit(body());
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return -1;
      }
      pollfd listening{SingleInstanceDescriptor(), POLLIN, 0};
      if (listening.fd >= 0 && poll(&listening, 1, 20) > 0)
        SingleInstanceServe();
      else
        usleep(5000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path root_;
  std::optional<ScopedEnv> runtime_;
};

int raises = 0;

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(SingleInstanceTest, ListensInAPrivateFolder) {
  ASSERT_TRUE(SingleInstanceListen());
  EXPECT_TRUE(SingleInstanceListen()) << "a second call by the listener changes nothing";
  EXPECT_GE(SingleInstanceDescriptor(), 0);
  struct stat info {};
  ASSERT_EQ(lstat(Folder().c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // The listener itself never asks: no other instance can be running.
  EXPECT_FALSE(SingleInstanceFindRemote(u"Any", u""));
  SingleInstanceStop();
  EXPECT_EQ(SingleInstanceDescriptor(), -1);
  EXPECT_FALSE(fs::exists(Folder() / "instance"));
}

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
    fs::remove_all(Folder());
    fs::remove_all(root_ / "elsewhere");
    c.prepare(Folder());
    EXPECT_EQ(SingleInstanceListen(), c.listens);
    if (c.listens) {
      struct stat info {};
      ASSERT_EQ(stat(Folder().c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    SingleInstanceStop();
  }
}

TEST_F(SingleInstanceTest, FolderOfAnotherUserIsRefused) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to make a folder of another user";
  fs::create_directory(Folder());
  chmod(Folder().c_str(), 0700);
  ASSERT_EQ(chown(Folder().c_str(), 65534, 65534), 0);
  EXPECT_FALSE(SingleInstanceListen());
  EXPECT_FALSE(SingleInstanceFindRemote(u"Any", u""));
}

TEST_F(SingleInstanceTest, WithoutRuntimeFolderUsesTheTemporaryFolder) {
  ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
  ScopedEnv temporary("TMPDIR", root_.string());
  ASSERT_TRUE(SingleInstanceListen());
  fs::path folder = root_ / ("vexocalc-" + std::to_string(getuid()));
  struct stat info {};
  ASSERT_EQ(lstat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(fs::exists(folder / "instance"));
}

TEST_F(SingleInstanceTest, SecondProcessFindsAndRaisesTheFirst) {
  DeviceConfig config;
  ASSERT_TRUE(DeviceStart(config));
  WNDCLASSW wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = u"VexoInstanceTest";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND window =
      CreateWindowExW(0, u"VexoInstanceTest", u"Calculator", 0, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(SingleInstanceListen());
  raises = 0;
  SingleInstanceSetRaiseHandler([] { ++raises; });

  std::string socketPath = (Folder() / "instance").string();
  int result = RunPeer([&] {
    int failures = 0;
    // A request that is not ours is dropped without disturbing the listener.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      const char junk[] = "GET / HTTP/1.0\r\n\r\n\xff\xff\xff\xff";
      if (write(fd, junk, sizeof junk) < 0) failures |= 64;
      char reply;
      if (read(fd, &reply, 1) > 0) failures |= 32;
    }
    close(fd);
    if (!SingleInstanceFindRemote(u"VexoInstanceTest", u"Calculator")) failures |= 1;
    if (!SingleInstanceFindRemote(u"vexoinstancetest", u"")) failures |= 2;
    if (SingleInstanceFindRemote(u"VexoInstanceTest", u"Other")) failures |= 4;
    if (!SingleInstanceRaiseRemote(u"VexoInstanceTest", u"Calculator")) failures |= 8;
    if (SingleInstanceListen()) failures |= 16;  // the first one is alive
    return failures;
  });
  EXPECT_EQ(result, 0) << "bits: 1 found, 2 any title, 4 other title, 8 raise, 16 listen, "
                          "32 answered junk, 64 write";
  EXPECT_EQ(raises, 1);
  SingleInstanceSetRaiseHandler(nullptr);
  DestroyWindow(window);
  UnregisterClassW(u"VexoInstanceTest", nullptr);
  DeviceStop();
}

TEST_F(SingleInstanceTest, StaleSocketCountsAsNoneAndIsReplaced) {
  fs::create_directory(Folder());
  chmod(Folder().c_str(), 0700);
  // What a crashed instance leaves: a socket file nobody listens on.
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (Folder() / "instance").c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
  ASSERT_TRUE(fs::exists(Folder() / "instance"));

  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(SingleInstanceFindRemote(u"VexoInstanceTest", u"Calculator"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1))
      << "a stale socket must not make the start wait";

  ASSERT_TRUE(SingleInstanceListen());
  EXPECT_EQ(RunPeer([] { return SingleInstanceFindRemote(u"None", u"") ? 1 : 0; }), 0)
      << "the new listener answers (no such window)";
}

}  // namespace
