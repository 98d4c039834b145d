// Orca, started as a blind user starts it, with speech-dispatcher's dummy voice and
// ALSA's null device: what it would say is in its debug file's "SPEECH OUTPUT"
// lines. It names the window when it is activated and speaks the result of keys
// typed on the keyboard, which pass through Orca first: those it takes for its own
// commands never reach the calculator.
#include <fstream>

#include "ReaderFixture.h"

namespace {

class OrcaTest : public ReaderFixture {
 protected:
  void SetUp() override {
    ReaderFixture::SetUp();
    if (IsSkipped()) return;
    for (const char* tool : {"orca", "speech-dispatcher", "xdotool"})
      if (RunTool({"sh", "-c", std::string("command -v ") + tool + " >/dev/null"}) != 0)
        GTEST_SKIP() << tool << " is not installed (scripts/deps --test installs it)";
    const std::string home = std::getenv("HOME");
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_EQ(RunTool({"mkdir", "-p", config + "/speech-dispatcher"}), 0);
    std::ofstream(config + "/speech-dispatcher/speechd.conf")
        << "AudioOutputMethod \"alsa\"\nAddModule \"dummy\" \"sd_dummy\" \"\"\n"
           "DefaultModule dummy\n";
    std::ofstream(home + "/.asoundrc") << "pcm.!default { type null }\n";
    log_ = home + "/orca.debug";
    orca_ = SpawnProgram({"orca", "--replace", "--debug-file=" + log_}, {nullptr, -1, true});
    ASSERT_GT(orca_, 0);
    // Orca is on the bus itself once it listens.
    ASSERT_TRUE(WaitFor([this] { return HasApplication("orca"); }, std::chrono::seconds(60)))
        << "Orca never started";
    Settle(std::chrono::seconds(1));
  }

  void TearDown() override {
    if (orca_ > 0) {
      kill(orca_, SIGKILL);
      waitpid(orca_, nullptr, 0);
    }
    ReaderFixture::TearDown();
  }

  // Orca writes its debug file in blocks: all of it is there once Orca has ended.
  void StopOrca() {
    kill(orca_, SIGTERM);
    int status = 0;
    EXPECT_TRUE(WaitFor([&] { return waitpid(orca_, &status, WNOHANG) == orca_; }));
    orca_ = -1;
  }

  // What Orca said, one utterance a line.
  std::vector<std::string> Spoken() const {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      if (size_t at = line.find("SPEECH OUTPUT: "); at != std::string::npos)
        lines.push_back(line.substr(at + 15));
    return lines;
  }

  pid_t orca_ = -1;
  std::string log_;
};

TEST_F(OrcaTest, OrcaNamesTheWindowOnActivationAndSpeaksTheResultOfTypedKeys) {
  StartProgram();
  FocusWindow();
  Settle(std::chrono::seconds(2));
  ASSERT_EQ(RunTool({"xdotool", "type", "--delay", "200", "12+3"}), 0);
  ASSERT_TRUE(WaitFor([this] { return DisplayText() == "3."; })) << DisplayText();
  // The keypad's Enter is Orca's "where am I" (it would be = to the calculator):
  // Orca takes it, says where the user is, and the calculator never sees it.
  Settle(std::chrono::seconds(1));
  ASSERT_EQ(RunTool({"xdotool", "key", "KP_Enter"}), 0);
  Settle(std::chrono::seconds(2));
  EXPECT_EQ(DisplayText(), "3.");
  ASSERT_EQ(RunTool({"xdotool", "type", "="}), 0);
  ASSERT_TRUE(WaitFor([this] { return DisplayText() == "15."; })) << DisplayText();
  Settle(std::chrono::seconds(2));
  StopOrca();

  // In this order: the window's name, where the user is (the display), the result.
  const std::vector<std::string> spoken = Spoken();
  std::string transcript;
  for (const std::string& line : spoken) transcript += line + "\n";
  size_t next = 0;
  for (const char* words : {"Calculator", "read only", "15"}) {
    while (next < spoken.size() && spoken[next].find(words) == std::string::npos) ++next;
    EXPECT_LT(next, spoken.size()) << "Orca never said \"" << words << "\":\n" << transcript;
  }
}

}  // namespace
