// The thread that watches the single-instance socket, the file watch and the
// accessibility buses' sockets while the interface thread waits in SDL, and wakes that
// wait with an event of its own. It reads hand-over requests itself, each connection
// with a short limit, so that neither a silent client nor a busy interface thread holds
// up another client; the interface thread is woken only to answer a whole request, to
// reload a watched file that was saved, or to read what a bus sent.
#pragma once

#include <SDL.h>

#include <atomic>
#include <thread>

#include "platform/hosts/src/accessibility/AtSpiBridge.h"

class DesktopWatcher {
 public:
  explicit DesktopWatcher(AtSpiBridge& buses) : buses_(buses) {}
  DesktopWatcher(const DesktopWatcher&) = delete;
  DesktopWatcher& operator=(const DesktopWatcher&) = delete;
  ~DesktopWatcher() { StopWatcher(); }

  // Once SDL's events are up: the wake event, and whether the socket is followed.
  // A wait that SDL does not do (a Wayland window of our own) watches waitFd, which
  // is written after each wake event.
  void Prepare(bool singleInstance, int waitFd) {
    wakeEvent_ = SDL_RegisterEvents(1);
    singleInstance_ = singleInstance;
    waitFd_ = waitFd;
  }
  bool IsWake(const SDL_Event& event) const {
    return event.type == wakeEvent_ && wakeEvent_ != Uint32(-1);
  }
  // Serves the buses when the event is their wake (they are served even while other
  // events wait); false for any other event.
  bool ServedBuses(const SDL_Event& event);

  // The runtime starts listening when the first top-level window is made and stops
  // at DeviceStop; the watcher follows whatever socket is current.
  void WatchListener();
  // On the interface thread, for a wake event: reads the file watch or the buses, or
  // answers the requests waiting.
  void ServeInstances(Sint32 code);
  // Has the thread poll the descriptors anew (the buses' have changed).
  void PollAgain();
  void StopWatcher();

 private:
  void StartWatcher(int listenFd, int filesFd, bool buses);
  bool PushWake(Sint32 code);
  bool ToldToStop();

  AtSpiBridge& buses_;

  bool singleInstance_ = false;
  Uint32 wakeEvent_ = Uint32(-1);
  int waitFd_ = -1;
  int watchedFd_ = -1;
  int watchedFilesFd_ = -1;  // the file watch (a skin being edited)
  bool watchingBuses_ = false;
  std::thread watcher_;
  int wakePipe_[2] = {-1, -1};
  std::atomic<bool> wakePending_{false};
  std::atomic<bool> savePending_{false};
};
