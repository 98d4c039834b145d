// A second start hands over to the running calculator; a socket left by a crashed
// one does not stop the next start. Both need the desktop host, so an X display.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "reliability/Program.h"

namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
    box_.InstallBundledSkin();
  }

  RunOptions Window(const std::vector<std::string>& args, const std::string& input = "") {
    RunOptions o;
    o.args = {"--window", "--root", box_.Root(), "--registry", box_.Store()};
    o.args.insert(o.args.end(), args.begin(), args.end());
    o.input = input;
    o.withDisplay = true;
    return o;
  }

  Sandbox box_;
};

// The second start, in a sandbox of its own but looking for the first one's socket.
RunResult SecondStart(const Sandbox& first) {
  Sandbox other;
  other.InstallBundledSkin();
  RunOptions second;
  second.args = {"--window", "--root", other.Root(), "--registry", other.Store(), "--keys", "9"};
  second.withDisplay = true;
  second.environment = {"XDG_RUNTIME_DIR=" + first.Path("runtime")};
  return other.Run(second);
}

TEST_F(SingleInstanceTest, SecondStartHandsOverToAnIdleFirst) {
  RunOptions first = Window({"--script", "-"}, "type 12\nwait 3000\ndisplay\nquit\n");
  auto started = std::chrono::steady_clock::now();
  pid_t pid = box_.Start(first);
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  RunResult r = SecondStart(box_);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "") << "the second start must not run its keys";
  RunResult f = box_.Wait(pid, first, started);
  EXPECT_EQ(f.exitCode, 0) << f.err;
  EXPECT_EQ(f.out, "12.\n");
}

// A first instance deep in a long paste cannot answer; the second gives up waiting
// and starts on its own, and the first finishes untouched.
TEST_F(SingleInstanceTest, SecondStartWhileTheFirstIsBusyHandsOverOrStartsCleanly) {
  RunOptions first =
      Window({"--script", "-"}, "paste 1+" + std::string(3000, '1') + "\ndisplay\nquit\n");
  first.timeout = std::chrono::seconds(120);
  auto started = std::chrono::steady_clock::now();
  pid_t pid = box_.Start(first);
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  RunResult r = SecondStart(box_);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(r.out == "" || r.out == "9.\n") << r.out;
  RecordProperty("second_start", r.out.empty() ? "handed over" : "started cleanly");
  RunResult f = box_.Wait(pid, first, started);
  EXPECT_EQ(f.exitCode, 0) << f.err;
  EXPECT_EQ(f.out, "111111111.\n");
}

TEST_F(SingleInstanceTest, StaleSocketDoesNotStopACleanStart) {
  std::string folder = box_.Path("runtime/vexocalc");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = folder + "/instance";
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);  // bound, never listened on: what a killed instance leaves

  RunResult r = box_.Run(Window({"--keys", "2+3="}));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "5.\n");
}

}  // namespace
