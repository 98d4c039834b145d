// Finding the window of another running instance, for FindWindowW and
// SetForegroundWindow across processes. The first windowed instance on a display
// listens on a private socket named after that display and answers for its own
// windows; a second start on the same display asks it. Only a process of the same
// user is answered, and no client can hold up another or the interface thread.
#pragma once

#include <poll.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

// Starts answering for this process's windows (idempotent); false when another live
// instance already listens, or when no socket can be made (said once on stderr).
bool SingleInstanceListen();
// Stops listening; the next failure to make a socket is said again.
void SingleInstanceStop();
// The socket this process listens on, or "".
std::string SingleInstanceSocketPath();
// True when another live instance has a window of this class and title.
bool SingleInstanceFindRemote(const std::u16string& className, const std::u16string& title);
// Asks that instance to bring that window to the front. A find and the raise after
// it share one limit of HandOverMs: a peer that is stopped or busy is given up.
bool SingleInstanceRaiseRemote(const std::u16string& className, const std::u16string& title);
constexpr int HandOverMs = 2000;

// The socket's name for a display, so that one display has one name however it is
// written: "x11-1" for ":1", ":1.0", "unix:1" and "localhost:1"; "x11-HOST-1" for
// another machine's display; under the Wayland driver "wayland-" and the socket's
// name (the last component of a path; "wayland-0" when unset). Characters other than
// letters, digits, '.', '_' and '-' are written as %XX.
std::string SingleInstanceDisplayName(std::string_view driver, const char* x11Display,
                                      const char* waylandDisplay);
// The video driver the host runs on ("x11", "wayland"); until a host says, an X
// display is assumed when DISPLAY is set.
void SingleInstanceUseDriver(const std::string& driver);
// The program's name, which names the private folder and begins the lines on
// stderr; DeviceStart gives the one of its configuration. Without one there is no
// private folder.
void SingleInstanceUseName(const std::string& program);

// Reads requests off the interface thread. The host's watcher thread polls the
// descriptors it adds (the listening socket and each connection being read), calls
// Process with what poll gave back, and wakes the interface thread when Process
// says a whole request waits; SingleInstanceServe answers it there. A connection
// that has not sent its request within ReadLimitMs is dropped.
class SingleInstanceReader {
 public:
  SingleInstanceReader();  // follows the current listening socket, if any
  ~SingleInstanceReader();
  SingleInstanceReader(const SingleInstanceReader&) = delete;
  SingleInstanceReader& operator=(const SingleInstanceReader&) = delete;

  bool Active() const { return listenFd_ >= 0; }
  // Appends the descriptors to poll; the milliseconds until the next connection's
  // limit runs out (-1: no connection is being read).
  int AddTo(std::vector<pollfd>& fds) const;
  // fds[first ...] are the entries AddTo appended. True when a request is complete.
  bool Process(const std::vector<pollfd>& fds, size_t first);

  static constexpr int ReadLimitMs = 500;
  static constexpr size_t MaxConnections = 32;

 private:
  struct Connection {
    int fd;
    uint64_t deadlineMs;
    std::string bytes;
  };
  int listenFd_ = -1;
  std::vector<Connection> connections_;
};

// Answers the requests the reader completed (on the interface thread, where the
// windows are). The host calls it when woken.
void SingleInstanceServe();
// The listening socket, or -1.
int SingleInstanceDescriptor();
// What a raise request does besides SetForegroundWindow: the desktop host brings
// its real window to the front. Null: nothing more.
void SingleInstanceSetRaiseHandler(void (*raise)());
