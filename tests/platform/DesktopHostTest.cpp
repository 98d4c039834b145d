// The desktop host where no display or no sound card is: a clear refusal naming the
// way out, and a beep that stays silent without filling the terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/Device.h"
#include "platform/src/Host.h"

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

}  // namespace
