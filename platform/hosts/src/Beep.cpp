#include "platform/hosts/src/Beep.h"

#include <SDL.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/src/RuntimeLibrary.h"

namespace {

constexpr int ToneHz = 880;
constexpr int ToneMs = 80;
constexpr int ToneFadeInMs = 5;
constexpr int ToneFadeOutMs = 40;
constexpr double ToneVolume = 0.2;
constexpr int ToneRate = 48000;
constexpr Uint32 QueuePollMs = 5;
constexpr Uint32 DrainMs = 100;  // the device's own buffers after SDL's queue is empty
// The child is a fork of a program with threads: a lock another thread held at the
// fork stays held in the child, so a child that hangs on one is ended by its alarm.
// A tone takes about 0.2 s; the bound leaves a machine under load time to play it,
// and beeps while the child lives add nothing to it.
constexpr unsigned ChildLifetimeS = 5;
constexpr int PlayedStatus = 0;
constexpr int NoDeviceStatus = 3;

// ALSA reports a missing sound card on stderr, several lines per attempt. SDL loads
// the library itself; a handler set through the same loaded copy keeps it quiet.
void QuietAlsaReport(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
  // The library stays loaded until the process ends, and the handler with it.
  const RuntimeLibrary alsa("libasound.so.2", RuntimeLibrary::Load::Lazily,
                            RuntimeLibrary::Keep::ForTheProcess);
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  int (*set)(Handler);
  if (alsa.Find(set, "snd_lib_error_set_handler")) set(QuietAlsaReport);
}

std::vector<float> Tone() {
  int samples = ToneRate * ToneMs / 1000;
  int fadeIn = ToneRate * ToneFadeInMs / 1000, fadeOut = ToneRate * ToneFadeOutMs / 1000;
  std::vector<float> tone(static_cast<size_t>(samples));
  for (int i = 0; i < samples; ++i) {
    double envelope = std::min({1.0, double(i) / fadeIn, double(samples - i) / fadeOut});
    tone[size_t(i)] = float(ToneVolume * envelope * std::sin(2 * M_PI * ToneHz * i / ToneRate));
  }
  return tone;
}

// The child's whole life: it shares nothing it could disturb (its descriptors are
// closed, the parent's signal handlers undone), dies with the parent, and leaves
// through _exit so that no handler of the parent's runs twice.
[[noreturn]] void PlayToneAndExit(pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(PlayedStatus);
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  signal(SIGALRM, SIG_DFL);
  alarm(ChildLifetimeS);
  close_range(3, ~0U, 0);
  SilenceAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) _exit(NoDeviceStatus);
  SDL_AudioSpec want{};
  want.freq = ToneRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (!device) _exit(NoDeviceStatus);
  const std::vector<float> tone = Tone();
  SDL_QueueAudio(device, tone.data(), Uint32(tone.size() * sizeof(float)));
  SDL_PauseAudioDevice(device, 0);
  while (SDL_GetQueuedAudioSize(device) > 0) SDL_Delay(QueuePollMs);
  SDL_Delay(DrainMs);
  SDL_CloseAudioDevice(device);
  _exit(PlayedStatus);
}

}  // namespace

Beeper::~Beeper() { Stop(); }

bool Beeper::Play() {
  Reap();
  if (noDevice_ || child_ > 0) return false;
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) PlayToneAndExit(parent);
  child_ = child;
  return child > 0;
}

void Beeper::Stop() {
  if (child_ <= 0) return;
  kill(child_, SIGKILL);
  waitpid(child_, nullptr, 0);
  child_ = -1;
}

void Beeper::Reap() {
  if (child_ <= 0) return;
  int status = 0;
  if (waitpid(child_, &status, WNOHANG) != child_) return;
  child_ = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == NoDeviceStatus) noDevice_ = true;
}
