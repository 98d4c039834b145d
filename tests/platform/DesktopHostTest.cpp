// The desktop host where no display or no sound card is: a clear refusal naming the
// way out, and a beep that stays silent without filling the terminal. Where a sound
// device is, the beep's tone reaches it from a child process, and this process never
// starts audio.
#include <gtest/gtest.h>
#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/src/Host.h"
#include "platform/Device.h"
#include "platform/hosts/src/Beep.h"
#include "platform/hosts/src/DesktopHost.h"
#include "support/TempFolder.h"

namespace {

class WithoutEnv {
 public:
  explicit WithoutEnv(const char* name) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    unsetenv(name);
  }
  ~WithoutEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class WithEnv {
 public:
  WithEnv(const char* name, const std::string& value) : without_(name) {
    setenv(name, value.c_str(), 1);
  }

 private:
  WithoutEnv without_;
};

TEST(DesktopHost, WithoutDisplayRefusesInOneLineNamingHeadless) {
  WithoutEnv display("DISPLAY"), wayland("WAYLAND_DISPLAY"), driver("SDL_VIDEODRIVER");
  DeviceConfig config;
  config.host = HostKind::Desktop;
  std::unique_ptr<Host> host = MakeDesktopHost();
  testing::internal::CaptureStderr();
  bool started = host->Start(config);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(started);
  EXPECT_NE(said.find("no display"), std::string::npos) << said;
  EXPECT_NE(said.find("--headless"), std::string::npos) << said;
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
}

TEST(DesktopHost, BeepWithoutSoundCardIsQuiet) {
  std::unique_ptr<Host> host = MakeDesktopHost();
  testing::internal::CaptureStderr();
  host->PlayBeep();
  host->PlayBeep();  // after a failure: silence, no second attempt
  host.reset();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// SDL's disk driver stands in for a sound card: it writes what it plays to a file.
TEST(DesktopHost, BeepSoundsFromAChildProcess) {
  TempFolder folder("vexo-beep");
  const std::filesystem::path played = folder.Path() / "played.raw";
  WithEnv driver("SDL_AUDIODRIVER", "disk"), file("SDL_DISKAUDIOFILE", played.string());
  std::unique_ptr<Host> host = MakeDesktopHost();
  host->PlayBeep();
  // Float samples of an 80 ms tone at 48 kHz, then the silence of the drain.
  const auto toneBytes = std::uintmax_t(48000 * 80 / 1000 * sizeof(float));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (std::error_code error; std::chrono::steady_clock::now() < deadline;) {
    // A missing file's size is the largest value, with an error.
    const std::uintmax_t size = std::filesystem::file_size(played, error);
    if (!error && size >= toneBytes) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::vector<float> samples(toneBytes / sizeof(float));
  std::ifstream in(played, std::ios::binary);
  in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(toneBytes));
  ASSERT_TRUE(in) << "no tone was played";
  float loudest = 0;
  for (float sample : samples) loudest = std::max(loudest, std::abs(sample));
  EXPECT_GT(loudest, 0.1f);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "audio started in the calculator's process";
  host.reset();
}

// Each refused key of a long paste beeps: one player at a time, and a beep after the
// tone has ended is heard again.
TEST(DesktopHost, ABeepWhileTheToneSoundsStartsNoSecondPlayer) {
  TempFolder folder("vexo-beeps");
  const std::filesystem::path played = folder.Path() / "played.raw";
  WithEnv driver("SDL_AUDIODRIVER", "disk"), file("SDL_DISKAUDIOFILE", played.string());
  Beeper beeper;
  ASSERT_TRUE(beeper.Play());
  for (int i = 0; i < 100; ++i) ASSERT_FALSE(beeper.Play()) << "beep " << i;
  bool again = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!again && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    again = beeper.Play();
  }
  EXPECT_TRUE(again) << "no beep was heard after the first tone ended";
  beeper.Stop();
}

}  // namespace
