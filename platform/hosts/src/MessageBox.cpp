#include "platform/hosts/src/MessageBox.h"

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/Utf8.h"

namespace {

constexpr UINT IconMask = 0xF0;
constexpr UINT IconWarning = 0x30;

// SDL shows its X11 message box from a forked child. The child must not outlive
// us (a box with nobody waiting for it): every child forked while a box is being
// shown is killed by the kernel when this process ends.
std::atomic<bool> showingBox{false};
pid_t boxParent = 0;

void BoxChildDiesWithParent() {
  if (!showingBox.load()) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != boxParent) _exit(1);  // the parent ended before the line above
}

}  // namespace

void ShowSdlMessageBox(const std::u16string& text, const std::u16string& caption, UINT type,
                       SDL_Window* owner) {
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  if ((type & IconMask) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
  if ((type & IconMask) == IconWarning) flags = SDL_MESSAGEBOX_WARNING;
  std::string title8 = ToUtf8(caption), text8 = ToUtf8(text);
  static bool watchingForks = pthread_atfork(nullptr, nullptr, BoxChildDiesWithParent) == 0;
  boxParent = getpid();
  showingBox = watchingForks;
  int shown = SDL_ShowSimpleMessageBox(flags, title8.c_str(), text8.c_str(), owner);
  showingBox = false;
  if (shown != 0) std::fprintf(stderr, "%s: %s\n", title8.c_str(), text8.c_str());
}
