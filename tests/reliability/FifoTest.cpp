// A file the program reads at every start replaced by a FIFO (or any file that is
// not a regular one) must not hold the start: nothing ever writes into it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "reliability/Program.h"

namespace {

TEST(FifoTest, AFifoAsTheFontCacheDoesNotHoldTheStart) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Sandbox box;
  box.InstallBundledSkin();
  std::filesystem::create_directories(box.Path("cache/vexocalc"));
  ASSERT_EQ(mkfifo(box.Path("cache/vexocalc/fonts.cache").c_str(), 0600), 0);
  RunOptions window;
  window.args = {"--window", "--root", box.Root(), "--keys", "2+2="};
  window.withDisplay = true;
  window.timeout = std::chrono::seconds(10);
  RunResult r = box.Run(window);
  EXPECT_FALSE(r.timedOut) << "the start waited for a writer of the FIFO";
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "4.\n");
}

}  // namespace
