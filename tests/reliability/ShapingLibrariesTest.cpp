// HarfBuzz and FriBidi are loaded only when a text needs them: a start whose texts
// are Latin (or Japanese, which needs glyphs of another face but no shaping) maps
// neither, and keeps its memory and start-up; an Arabic one maps both.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "reliability/Program.h"
#include "support/Spawn.h"
#include "support/TempFolder.h"

namespace {

// The libraries the program has mapped once it has drawn its face in a language,
// read from /proc while it waits for its next script line.
std::string MappedLibrariesIn(const char* language) {
  TempFolder folder{"vexocalc-maps"};
  const std::string base = folder.Path().string();
  const std::string lines = base + "/lines", shot = base + "/shot.png";
  EXPECT_EQ(mkfifo(lines.c_str(), 0600), 0);
  // Held open both ways, so the program's open does not wait and its read waits.
  int writer = open(lines.c_str(), O_RDWR | O_CLOEXEC);
  setenv("LANGUAGE", language, 1);
  setenv("XDG_CACHE_HOME", base.c_str(), 1);
  setenv("XDG_DATA_HOME", base.c_str(), 1);  // no dictionary of the user's own
  pid_t child = SpawnProgram({Executable(), "--headless", "--script", "-"}, {lines.c_str()});
  unsetenv("LANGUAGE");
  unsetenv("XDG_CACHE_HOME");
  unsetenv("XDG_DATA_HOME");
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
  for (const char* library : {"libharfbuzz", "libfribidi"})
    if (maps.find(library) != std::string::npos)
      found += std::string(found.empty() ? "" : " ") + library;
  return found;
}

TEST(ShapingLibraries, AreMappedOnlyByATextThatNeedsThem) {
  EXPECT_EQ(MappedLibrariesIn("en"), "");
  EXPECT_EQ(MappedLibrariesIn("ja"), "");
  EXPECT_EQ(MappedLibrariesIn("ar"), "libharfbuzz libfribidi");
}

}  // namespace
