// The single-instance listener's socket as another process meets it.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

// The address of a socket file; false when the path does not fit.
inline bool SocketAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// A connection to the socket; -1 when nobody listens there.
inline int ConnectTo(const std::string& path) {
  sockaddr_un address;
  if (!SocketAddress(path, address)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// What a killed instance leaves: a socket file bound and never listened on.
inline bool LeaveStaleSocket(const std::string& path) {
  sockaddr_un address;
  if (!SocketAddress(path, address)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return bound;
}
