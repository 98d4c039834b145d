#include "platform/hosts/src/DesktopWatcher.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "platform/system/src/FileWatchHost.h"
#include "platform/system/src/SingleInstance.h"

namespace {

constexpr int WakeRetryMs = 100;      // SDL's event queue was full
constexpr Sint32 FilesSavedCode = 1;  // the wake event's code when a watched file was saved

}  // namespace

void DesktopWatcher::WatchListener() {
  int fd = singleInstance_ ? SingleInstanceDescriptor() : -1;
  int files = FileWatchDescriptor();
  if (fd == watchedFd_ && files == watchedFilesFd_) return;
  StopWatcher();
  if (fd >= 0 || files >= 0) StartWatcher(fd, files);
}

void DesktopWatcher::StartWatcher(int listenFd, int filesFd) {
  auto reader = std::make_unique<SingleInstanceReader>();
  if (listenFd < 0 || !reader->Active()) reader.reset();
  // A copy of the file watch: the original may be closed while the thread polls.
  int files = filesFd >= 0 ? fcntl(filesFd, F_DUPFD_CLOEXEC, 0) : -1;
  if ((!reader && files < 0) || pipe2(wakePipe_, O_CLOEXEC) != 0) {
    if (files >= 0) close(files);
    return;
  }
  watchedFd_ = listenFd;
  watchedFilesFd_ = filesFd;
  wakePending_ = false;
  savePending_ = false;
  watcher_ = std::thread([this, files, reader = std::move(reader)] {
    std::vector<pollfd> fds;
    bool owed = false;  // a request waits and the interface thread was not told
    for (;;) {
      // poll skips a negative descriptor; a save already told is not looked at
      // again until the interface thread has read it.
      const bool saveTold = savePending_;
      fds.assign({pollfd{wakePipe_[0], POLLIN, 0}, pollfd{saveTold ? -1 : files, POLLIN, 0}});
      int timeout = reader ? reader->AddTo(fds) : -1;
      if ((owed || saveTold) && (timeout < 0 || timeout > WakeRetryMs)) timeout = WakeRetryMs;
      if (poll(fds.data(), nfds_t(fds.size()), timeout) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (fds[0].revents || (reader && (fds[2].revents & (POLLERR | POLLHUP | POLLNVAL)))) break;
      if (reader) owed = reader->Process(fds, 2) || owed;
      // An event already on its way serves this request too: the interface
      // thread clears the flag before it takes the waiting requests.
      if (owed && wakePending_.exchange(true)) {
        owed = false;
      } else if (owed) {
        owed = !PushWake(0);  // a full queue: tried again shortly
        if (owed) wakePending_ = false;
      }
      if ((fds[1].revents & POLLIN) && !savePending_.exchange(true) && !PushWake(FilesSavedCode))
        savePending_ = false;
    }
    if (files >= 0) close(files);
  });
}

bool DesktopWatcher::PushWake(Sint32 code) {
  SDL_Event event{};
  event.type = wakeEvent_;
  event.user.code = code;
  return SDL_PushEvent(&event) == 1;
}

void DesktopWatcher::ServeInstances(Sint32 code) {
  if (code == FilesSavedCode) {
    FileWatchServe();
    savePending_ = false;  // the watch is read: the next save wakes the thread again
    return;
  }
  wakePending_ = false;  // a request completed from here on wakes the thread again
  SingleInstanceServe();
  if (SingleInstanceDescriptor() != watchedFd_) WatchListener();
}

void DesktopWatcher::StopWatcher() {
  if (!watcher_.joinable()) return;
  char wake = 1;
  if (write(wakePipe_[1], &wake, 1) < 0) {}
  watcher_.join();
  close(wakePipe_[0]);
  close(wakePipe_[1]);
  wakePipe_[0] = wakePipe_[1] = -1;
  watchedFd_ = -1;
  watchedFilesFd_ = -1;
}
