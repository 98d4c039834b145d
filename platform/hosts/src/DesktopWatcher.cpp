#include "platform/hosts/src/DesktopWatcher.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/system/src/FileWatchHost.h"
#include "platform/system/src/SingleInstance.h"

namespace {

constexpr int WakeRetryMs = 100;      // SDL's event queue was full
constexpr Sint32 FilesSavedCode = 1;  // the wake event's code when a watched file was saved
constexpr Sint32 BusesCode = 2;       // ... and when the accessibility buses have input
// What the thread reads from its pipe: stop, or poll the descriptors anew.
constexpr char StopWatching = 1, PollAnew = 2;

}  // namespace

void DesktopWatcher::WatchListener() {
  int fd = singleInstance_ ? SingleInstanceDescriptor() : -1;
  int files = FileWatchDescriptor();
  const bool buses = buses_.Watched();
  if (fd == watchedFd_ && files == watchedFilesFd_ && buses == watchingBuses_) return;
  StopWatcher();
  if (fd >= 0 || files >= 0 || buses) StartWatcher(fd, files, buses);
}

void DesktopWatcher::StartWatcher(int listenFd, int filesFd, bool buses) {
  auto reader = std::make_unique<SingleInstanceReader>();
  if (listenFd < 0 || !reader->Active()) reader.reset();
  // A copy of the file watch: the original may be closed while the thread polls.
  int files = filesFd >= 0 ? fcntl(filesFd, F_DUPFD_CLOEXEC, 0) : -1;
  if ((!reader && files < 0 && !buses) || pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    if (files >= 0) close(files);
    return;
  }
  watchedFd_ = listenFd;
  watchedFilesFd_ = filesFd;
  watchingBuses_ = buses;
  wakePending_ = false;
  savePending_ = false;
  watcher_ = std::thread([this, files, buses, reader = std::move(reader)] {
    std::vector<pollfd> fds;
    bool owed = false;       // a request waits and the interface thread was not told
    bool busesOwed = false;  // likewise the accessibility buses' input
    for (;;) {
      // poll skips a negative descriptor; a save already told is not looked at
      // again until the interface thread has read it.
      const bool saveTold = savePending_;
      fds.assign({pollfd{wakePipe_[0], POLLIN, 0}, pollfd{saveTold ? -1 : files, POLLIN, 0}});
      const size_t busCount = buses ? buses_.AddTo(fds) : 0;
      const size_t listener = 2 + busCount;
      int timeout = reader ? reader->AddTo(fds) : -1;
      if ((owed || saveTold || busesOwed) && (timeout < 0 || timeout > WakeRetryMs))
        timeout = WakeRetryMs;
      if (poll(fds.data(), nfds_t(fds.size()), timeout) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (fds[0].revents && ToldToStop()) break;
      if (reader && (fds[listener].revents & (POLLERR | POLLHUP | POLLNVAL))) break;
      if (reader) owed = reader->Process(fds, listener) || owed;
      busesOwed = buses_.Ready(fds, 2, busCount) || busesOwed;
      if (busesOwed) busesOwed = !PushWake(BusesCode);  // a full queue: tried again shortly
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

// The pipe: false when it only asked to poll anew.
bool DesktopWatcher::ToldToStop() {
  char told[64];
  bool stop = false;
  for (ssize_t n; (n = read(wakePipe_[0], told, sizeof told)) > 0;)
    stop = stop || std::memchr(told, StopWatching, size_t(n)) != nullptr;
  return stop;
}

bool DesktopWatcher::PushWake(Sint32 code) {
  SDL_Event event{};
  event.type = wakeEvent_;
  event.user.code = code;
  if (SDL_PushEvent(&event) != 1) return false;
  const uint64_t one = 1;
  if (waitFd_ >= 0) [[maybe_unused]]
    ssize_t written = write(waitFd_, &one, sizeof one);
  return true;
}

bool DesktopWatcher::ServedBuses(const SDL_Event& event) {
  if (!IsWake(event) || event.user.code != BusesCode) return false;
  buses_.Serve();
  return true;
}

void DesktopWatcher::ServeInstances(Sint32 code) {
  if (code == BusesCode) {
    buses_.Serve();
    return;
  }
  if (code == FilesSavedCode) {
    FileWatchServe();
    savePending_ = false;  // the watch is read: the next save wakes the thread again
    return;
  }
  wakePending_ = false;  // a request completed from here on wakes the thread again
  SingleInstanceServe();
  if (SingleInstanceDescriptor() != watchedFd_) WatchListener();
}

void DesktopWatcher::PollAgain() {
  if (wakePipe_[1] < 0) return;
  if (write(wakePipe_[1], &PollAnew, 1) < 0) {}  // a full pipe: it polls anew already
}

void DesktopWatcher::StopWatcher() {
  if (!watcher_.joinable()) return;
  if (write(wakePipe_[1], &StopWatching, 1) < 0) {}
  watcher_.join();
  close(wakePipe_[0]);
  close(wakePipe_[1]);
  wakePipe_[0] = wakePipe_[1] = -1;
  watchedFd_ = -1;
  watchedFilesFd_ = -1;
  watchingBuses_ = false;
}
