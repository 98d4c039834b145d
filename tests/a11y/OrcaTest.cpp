// Orca, started as a blind user starts it, with speech-dispatcher's dummy voice and
// ALSA's null device: what it would say is in its debug file's "SPEECH OUTPUT"
// lines. It names the window when it is activated and speaks the result of keys
// typed on the keyboard, which reach the calculator through Orca's key handling.
#include <fstream>
#include <sstream>

#include "ReaderFixture.h"

namespace {

class OrcaTest : public ReaderFixture {
 protected:
  void SetUp() override {
    ReaderFixture::SetUp();
    if (IsSkipped()) return;
    for (const char* tool : {"orca", "speech-dispatcher", "xdotool"})
      if (RunTool({"sh", "-c", std::string("command -v ") + tool}) != 0)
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
    // Orca greets the user once it listens.
    ASSERT_TRUE(WaitFor([this] { return !Spoken().empty(); }, std::chrono::seconds(60)))
        << "Orca never spoke";
  }

  void TearDown() override {
    if (orca_ > 0) {
      kill(orca_, SIGKILL);
      waitpid(orca_, nullptr, 0);
    }
    ReaderFixture::TearDown();
  }

  // What Orca has said so far, one utterance a line.
  std::vector<std::string> Spoken() const {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      if (size_t at = line.find("SPEECH OUTPUT: "); at != std::string::npos)
        lines.push_back(line.substr(at + 15));
    return lines;
  }

  // Whether Orca said something holding the words after its first `after` utterances.
  bool SaidAfter(size_t after, const std::string& words) const {
    const std::vector<std::string> lines = Spoken();
    for (size_t i = after; i < lines.size(); ++i)
      if (lines[i].find(words) != std::string::npos) return true;
    return false;
  }

  std::string Transcript() const {
    std::ostringstream all;
    for (const std::string& line : Spoken()) all << line << "\n";
    return all.str();
  }

  pid_t orca_ = -1;
  std::string log_;
};

TEST_F(OrcaTest, OrcaNamesTheWindowOnActivationAndSpeaksTheResultOfTypedKeys) {
  StartProgram();
  const size_t greeted = Spoken().size();
  FocusWindow();
  EXPECT_TRUE(WaitFor([&] { return SaidAfter(greeted, "Calculator"); }, std::chrono::seconds(30)))
      << Transcript();
  const size_t activated = Spoken().size();
  ASSERT_EQ(RunTool({"xdotool", "type", "--delay", "200", "12+3="}), 0);
  EXPECT_TRUE(WaitFor([&] { return SaidAfter(activated, "15"); }, std::chrono::seconds(30)))
      << Transcript();
  EXPECT_EQ(DisplayText(), "15.");
}

}  // namespace
