// HarfBuzz and FriBidi are loaded only when a text needs them: a start whose texts
// are Latin (or Japanese, which needs glyphs of another face but no shaping) maps
// neither, and keeps its memory and start-up; an Arabic one maps both. FreeType is
// loaded only for glyphs the glyph cache does not hold: a start that draws what the
// one before it drew maps none of it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <thread>

#include "reliability/Program.h"
#include "support/Spawn.h"
#include "support/TempFolder.h"

namespace {

// Which of the libraries the program has mapped once it has drawn its face in a
// language, read from /proc while it waits for its next script line: headless, or
// in a window with its cache folder (where the glyph cache is) in cache.
std::string MappedLibrariesIn(const char* language,
                              std::initializer_list<const char*> libraries = {"libharfbuzz",
                                                                              "libfribidi"},
                              const TempFolder* cache = nullptr) {
  TempFolder folder{"vexocalc-maps"};
  const std::string base = folder.Path().string();
  const std::string cacheHome = cache ? cache->Path().string() : base;
  const std::string lines = base + "/lines", shot = base + "/shot.png";
  EXPECT_EQ(mkfifo(lines.c_str(), 0600), 0);
  // Held open both ways, so the program's open does not wait and its read waits.
  int writer = open(lines.c_str(), O_RDWR | O_CLOEXEC);
  setenv("LANGUAGE", language, 1);
  setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
  setenv("XDG_DATA_HOME", base.c_str(), 1);  // no dictionary of the user's own
  // A window's store and its single-instance socket are the test's own.
  const std::string runtime = base + "/runtime";
  EXPECT_EQ(mkdir(runtime.c_str(), 0700), 0);
  const char* runtimeBefore = std::getenv("XDG_RUNTIME_DIR");
  const std::string keptRuntime = runtimeBefore ? runtimeBefore : "";
  setenv("XDG_CONFIG_HOME", base.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  pid_t child = SpawnProgram({Executable(), cache ? "--window" : "--headless", "--script", "-"},
                             {lines.c_str()});
  unsetenv("LANGUAGE");
  unsetenv("XDG_CACHE_HOME");
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_CONFIG_HOME");
  if (runtimeBefore)
    setenv("XDG_RUNTIME_DIR", keptRuntime.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
  EXPECT_GT(child, 0);
  const std::string script = "type 1/0=\nshow\nscreenshot " + shot + "\n";
  EXPECT_EQ(write(writer, script.data(), script.size()), ssize_t(script.size()));
  for (int i = 0; i < 1000 && !std::filesystem::exists(shot); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(std::filesystem::exists(shot));
  std::string maps = ReadFile("/proc/" + std::to_string(child) + "/maps");
  close(writer);
  int status = 0;
  waitpid(child, &status, 0);
  std::string found;
  for (const char* library : libraries)
    if (maps.find(library) != std::string::npos)
      found += std::string(found.empty() ? "" : " ") + library;
  return found;
}

TEST(FreeTypeLibrary, IsNotMappedByAStartThatDrawsWhatTheOneBeforeDrew) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (the tests run under Xvfb)";
  TempFolder cache{"vexocalc-glyphs"};
  EXPECT_EQ(MappedLibrariesIn("en", {"libfreetype"}, &cache), "libfreetype");
  EXPECT_EQ(MappedLibrariesIn("en", {"libfreetype"}, &cache), "");
}

TEST(ShapingLibraries, AreMappedOnlyByATextThatNeedsThem) {
  EXPECT_EQ(MappedLibrariesIn("en"), "");
  EXPECT_EQ(MappedLibrariesIn("ja"), "");
  EXPECT_EQ(MappedLibrariesIn("ar"), "libharfbuzz libfribidi");
}

}  // namespace
