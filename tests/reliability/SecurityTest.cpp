// What the program leaves for other users to see, and what it never does.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "reliability/Program.h"

namespace fs = std::filesystem;

namespace {

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return mode_t(-1);
  return st.st_mode & 07777;
}

TEST(SecurityTest, FirstRunMakesAPrivateStoreEvenWithAnOpenUmask) {
  Sandbox box;
  RunOptions first;
  first.args = {"settings", "list"};  // the default store under XDG_CONFIG_HOME
  first.openUmask = true;
  RunResult r = box.Run(first);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::string folder = box.Path("config/vexocalc");
  EXPECT_EQ(ModeOf(folder), 0700u);
  EXPECT_EQ(ModeOf(folder + "/registry.sqlite3"), 0600u);
  for (const char* side : {"-wal", "-shm"})
    if (FileExists(folder + "/registry.sqlite3" + side)) {
      EXPECT_EQ(ModeOf(folder + "/registry.sqlite3" + side), 0600u) << side;
    }

  // A store named on the command line, in folders that do not exist yet.
  std::string named = box.Path("new/deeper/store.sqlite3");
  RunOptions headless;
  headless.args = {"--headless", "--registry", named, "--keys", "7"};
  headless.openUmask = true;
  box.InstallBundledSkin();
  headless.args.insert(headless.args.begin() + 1, {"--root", box.Root()});
  r = box.Run(headless);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ModeOf(box.Path("new")), 0700u);
  EXPECT_EQ(ModeOf(box.Path("new/deeper")), 0700u);
  EXPECT_EQ(ModeOf(named), 0600u);
  for (const char* side : {"-wal", "-shm"})
    if (FileExists(named + side)) {
      EXPECT_EQ(ModeOf(named + side), 0600u) << side;
    }
}

TEST(SecurityTest, SingleInstanceSocketFolderIsPrivate) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Sandbox box;
  box.InstallBundledSkin();
  // Only a plain start listens; it runs until it is told to end.
  RunOptions window;
  window.args = {"--root", box.Root(), "--registry", box.Store()};
  window.withDisplay = true;
  window.openUmask = true;
  auto started = std::chrono::steady_clock::now();
  pid_t pid = box.Start(window);
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 500 && !FileExists(box.Path("runtime/vexocalc")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  kill(pid, SIGTERM);
  RunResult r = box.Wait(pid, window, started);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ModeOf(box.Path("runtime/vexocalc")), 0700u);
}

// Starting another program goes through posix_spawn of one file with an argument
// vector; nothing in the program may hand a command line to a shell.
TEST(SecurityTest, NoShellIsEverStarted) {
  const std::regex forbidden(
      R"(\bsystem\s*\(|\bpopen\s*\(|\bexecl[pe]?\s*\(\s*"(/bin/)?sh"|/bin/sh|\bwordexp\s*\()");
  int scanned = 0;
  for (const char* folder :
       {"engine", "platform", "settings", "localization", "skin", "shell", "resources"}) {
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(VEXOCALC_SOURCE_DIR) / folder)) {
      std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h" && ext != ".inc") continue;
      std::ifstream in(entry.path());
      int line = 0;
      for (std::string text; std::getline(in, text);) {
        ++line;
        EXPECT_FALSE(std::regex_search(text, forbidden))
            << entry.path().string() << ":" << line << ": " << text;
      }
      ++scanned;
    }
  }
  EXPECT_GT(scanned, 50);
}

}  // namespace
