#include "platform/src/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/System.h"

// The listener is the process that holds an exclusive lock on "instance.lock" in a
// private folder; the lock dies with its process, so a socket file left behind by a
// crash is recognised as stale by the next instance, which takes the lock, removes
// the file and listens in its place. A client simply connects: a refused or missing
// socket means no instance is running.
//
// A request is "VXI1", one operation byte, the class and title lengths (16 bits
// each, in UTF-16 units) and then both texts; the answer is one byte, 1 or 0.
// An empty class or title matches any, as a null argument of FindWindowW does.

namespace {

constexpr char Magic[4] = {'V', 'X', 'I', '1'};
constexpr char OpFind = 'F';
constexpr char OpRaise = 'R';
constexpr size_t MaxTextUnits = 1024;
constexpr int ServerTimeoutMs = 500;   // a client of ours writes its request at once
constexpr int ClientTimeoutMs = 2000;  // the first instance may be busy painting

struct ListenerState {
  int listenFd = -1;
  int lockFd = -1;
  pid_t owner = 0;  // a forked child inherits the descriptors, not the role
  std::string socketPath;
  void (*raise)() = nullptr;
};

ListenerState state;

bool IsListener() { return state.listenFd >= 0 && state.owner == getpid(); }

// $XDG_RUNTIME_DIR/vexocalc, or $TMPDIR (else /tmp)/vexocalc-UID, made 0700 and
// refused when it is not a real folder of ours. "" when there is none.
std::string PrivateFolder() {
  std::string folder;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    folder = std::string(runtime) + "/vexocalc";
  } else {
    const char* temporary = std::getenv("TMPDIR");
    folder = std::string(temporary && temporary[0] == '/' ? temporary : "/tmp") + "/vexocalc-" +
             std::to_string(getuid());
  }
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return "";
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return "";
  struct stat info {};
  bool ours = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid();
  if (ours && (info.st_mode & 077) != 0) ours = fchmod(fd, 0700) == 0;
  close(fd);
  return ours ? folder : "";
}

bool MakeAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

void SetTimeouts(int fd, int ms) {
  timeval limit{ms / 1000, (ms % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool PeerIsSameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
         peer.uid == getuid();
}

bool WriteAll(int fd, const void* data, size_t size) {
  auto bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = send(fd, bytes, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= size_t(n);
  }
  return true;
}

bool ReadAll(int fd, void* data, size_t size) {
  auto bytes = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = recv(fd, bytes, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= size_t(n);
  }
  return true;
}

std::vector<char> EncodeRequest(char op, const std::u16string& className,
                                const std::u16string& title) {
  uint16_t units[2] = {uint16_t(className.size()), uint16_t(title.size())};
  size_t classBytes = className.size() * sizeof(char16_t);
  size_t titleBytes = title.size() * sizeof(char16_t);
  std::vector<char> request(sizeof Magic + 1 + sizeof units + classBytes + titleBytes);
  char* at = request.data();
  std::memcpy(at, Magic, sizeof Magic);
  at += sizeof Magic;
  *at++ = op;
  std::memcpy(at, units, sizeof units);
  at += sizeof units;
  std::memcpy(at, className.data(), classBytes);
  std::memcpy(at + classBytes, title.data(), titleBytes);
  return request;
}

bool ReadText(int fd, uint16_t units, std::u16string& text) {
  if (units > MaxTextUnits) return false;
  text.assign(units, u'\0');
  return ReadAll(fd, text.data(), units * sizeof(char16_t));
}

void Answer(int fd) {
  if (!PeerIsSameUser(fd)) return;
  char header[sizeof Magic + 1];
  uint16_t units[2];
  std::u16string className, title;
  if (!ReadAll(fd, header, sizeof header) || std::memcmp(header, Magic, sizeof Magic) != 0 ||
      !ReadAll(fd, units, sizeof units) || !ReadText(fd, units[0], className) ||
      !ReadText(fd, units[1], title)) {
    return;
  }
  char op = header[sizeof Magic];
  if (op != OpFind && op != OpRaise) return;
  HWND window = FindWindowW(className.empty() ? nullptr : className.c_str(),
                            title.empty() ? nullptr : title.c_str());
  if (window && op == OpRaise) {
    SetForegroundWindow(window);
    if (state.raise) state.raise();
  }
  char reply = window ? 1 : 0;
  WriteAll(fd, &reply, 1);
}

bool AskRemote(char op, const std::u16string& className, const std::u16string& title) {
  // While this process listens, no other instance can: the lock says so.
  if (IsListener()) return false;
  if (className.size() > MaxTextUnits || title.size() > MaxTextUnits) return false;
  std::string folder = PrivateFolder();
  sockaddr_un address;
  if (folder.empty() || !MakeAddress(folder + "/instance", &address)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  SetTimeouts(fd, ClientTimeoutMs);
  bool found = false;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      PeerIsSameUser(fd)) {
    std::vector<char> request = EncodeRequest(op, className, title);
    char reply = 0;
    found = WriteAll(fd, request.data(), request.size()) && ReadAll(fd, &reply, 1) && reply == 1;
  }
  close(fd);
  return found;
}

}  // namespace

bool SingleInstanceListen() {
  if (IsListener()) return true;
  SingleInstanceStop();
  std::string folder = PrivateFolder();
  if (folder.empty()) return false;
  std::string socketPath = folder + "/instance";
  sockaddr_un address;
  if (!MakeAddress(socketPath, &address)) return false;

  int lockFd =
      open((folder + "/instance.lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lockFd < 0) return false;
  if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {  // another live instance listens
    close(lockFd);
    return false;
  }
  unlink(socketPath.c_str());  // stale: its listener is gone, or it would hold the lock
  int listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listenFd < 0 || bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listenFd, 8) != 0) {
    if (listenFd >= 0) close(listenFd);
    close(lockFd);
    return false;
  }
  state.listenFd = listenFd;
  state.lockFd = lockFd;
  state.owner = getpid();
  state.socketPath = socketPath;
  return true;
}

void SingleInstanceStop() {
  if (state.listenFd >= 0) {
    if (state.owner == getpid()) unlink(state.socketPath.c_str());
    close(state.listenFd);
  }
  if (state.lockFd >= 0) close(state.lockFd);
  state.listenFd = -1;
  state.lockFd = -1;
  state.owner = 0;
  state.socketPath.clear();
}

bool SingleInstanceFindRemote(const std::u16string& className, const std::u16string& title) {
  return AskRemote(OpFind, className, title);
}

bool SingleInstanceRaiseRemote(const std::u16string& className, const std::u16string& title) {
  return AskRemote(OpRaise, className, title);
}

void SingleInstanceServe() {
  if (!IsListener()) return;
  for (;;) {
    int fd = accept4(state.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;  // EAGAIN: everyone waiting has been answered
    }
    SetTimeouts(fd, ServerTimeoutMs);
    Answer(fd);
    close(fd);
  }
}

int SingleInstanceDescriptor() { return IsListener() ? state.listenFd : -1; }

void SingleInstanceSetRaiseHandler(void (*raise)()) { state.raise = raise; }
