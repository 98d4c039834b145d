// The thread that watches the single-instance socket and the file watch while the
// interface thread waits in SDL, and wakes that wait with an event of its own. It
// reads hand-over requests itself, each connection with a short limit, so that
// neither a silent client nor a busy interface thread holds up another client; the
// interface thread is woken only to answer a whole request, or to reload a watched
// file that was saved.
#pragma once

#include <SDL.h>

#include <atomic>
#include <thread>

class DesktopWatcher {
 public:
  DesktopWatcher() = default;
  DesktopWatcher(const DesktopWatcher&) = delete;
  DesktopWatcher& operator=(const DesktopWatcher&) = delete;
  ~DesktopWatcher() { StopWatcher(); }

  // Once SDL's events are up: the wake event, and whether the socket is followed.
  void Prepare(bool singleInstance) {
    wakeEvent_ = SDL_RegisterEvents(1);
    singleInstance_ = singleInstance;
  }
  bool IsWake(const SDL_Event& event) const {
    return event.type == wakeEvent_ && wakeEvent_ != Uint32(-1);
  }

  // The runtime starts listening when the first top-level window is made and stops
  // at DeviceStop; the watcher follows whatever socket is current.
  void WatchListener();
  // On the interface thread, for a wake event: reads the file watch or answers the
  // requests waiting.
  void ServeInstances(Sint32 code);
  void StopWatcher();

 private:
  void StartWatcher(int listenFd, int filesFd);
  bool PushWake(Sint32 code);

  bool singleInstance_ = false;
  Uint32 wakeEvent_ = Uint32(-1);
  int watchedFd_ = -1;
  int watchedFilesFd_ = -1;  // the file watch (a skin being edited)
  std::thread watcher_;
  int wakePipe_[2] = {-1, -1};
  std::atomic<bool> wakePending_{false};
  std::atomic<bool> savePending_{false};
};
