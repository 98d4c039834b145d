#include "platform/system/src/SingleInstance.h"
#include "platform/core/src/MonotonicClock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/src/StderrLine.h"
#include "platform/core/src/UserFiles.h"
#include "platform/DeviceConfig.h"
#include "platform/UserFolders.h"
#include "platform/Window.h"
#include "platform/windows/src/WindowTree.h"

// The listener is the process that holds an exclusive lock on "<name>.lock" beside
// its socket "<name>" in a private folder; the lock dies with its process, so a
// socket file left behind by a crash is recognised as stale by the next instance,
// which takes the lock, removes the file and listens in its place. A client simply
// connects: a refused or missing socket means no instance is running.
//
// A request is "VXI1", one operation byte, the class and title lengths (16 bits
// each, in UTF-16 units) and then both texts; the answer is one byte, 1 or 0.
// An empty class or title matches any, as a null argument of FindWindowW does.
//
// The private folder is $XDG_RUNTIME_DIR/<program>, by the name the program gave.
// Without a runtime folder it is a folder made by mkdtemp in $TMPDIR (else /tmp),
// whose name is recorded in the user's cache folder: a fixed name in a shared folder
// could be taken first by anyone, and the calculator would then never find its own.

namespace {

constexpr char Magic[4] = {'V', 'X', 'I', '1'};
constexpr char OpFind = 'F';
constexpr char OpRaise = 'R';
constexpr size_t MaxTextUnits = 1024;
constexpr size_t HeaderBytes = sizeof Magic + 1 + 2 * sizeof(uint16_t);
constexpr int ConnectRetryMs = 20;  // a full backlog: the listener is stopped or swamped

struct ListenerState {
  int listenFd = -1;
  int lockFd = -1;
  pid_t owner = 0;  // a forked child inherits the descriptors, not the role
  std::string socketPath;
  void (*raise)() = nullptr;
  std::string driver;   // "" until the host says
  std::string program;  // the program's name: its lines and its folders
  // The end of the hand-over a find began; the raise after it has what is left.
  uint64_t handOverEndMs = 0;
  bool handOverPending = false;
  bool reported = false;
};

ListenerState state;

// Requests read whole by the watcher thread, waiting for the interface thread.
struct Request {
  int fd;
  char op;
  std::u16string className, title;
};
std::mutex requestsMutex;
std::vector<Request> requests;

bool IsListener() { return state.listenFd >= 0 && state.owner == getpid(); }
void CloseListener();

// One line on stderr the first time single instance cannot work; the calculator
// itself runs on regardless.
void ReportOnce(const std::string& why) {
  if (state.reported) return;
  state.reported = true;
  SayOnStderr(state.program, "%s; this calculator runs without looking for another one\n",
              why.c_str());
}

// "" for the callers of a folder that cannot be had, said once.
std::string NoFolder(const std::string& why) {
  ReportOnce(why);
  return "";
}

const char* Env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

bool IsPrivateFolderOfOurs(const std::string& folder, bool mend) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool ours = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid();
  if (ours && (info.st_mode & 077) != 0) ours = mend && fchmod(fd, 0700) == 0;
  close(fd);
  return ours;
}

// What stands at a name in the private folder in place of what this runtime makes
// there (a file of kind, the user's own), or "" when nothing does.
std::string InTheWay(const std::string& path, mode_t kind) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return "";
  if ((st.st_mode & S_IFMT) == kind)
    return st.st_uid == getuid() ? "" : "it belongs to uid " + std::to_string(st.st_uid);
  if (S_ISDIR(st.st_mode)) return "it is a folder";
  if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
  return kind == S_IFSOCK ? "it is not a socket" : "it is not a regular file";
}

// Takes a name of the private folder (the user's own) back from whatever stands
// there (a stale lock or socket of this program's does not); said each time, as a
// planted name would otherwise keep a second start from finding this one without a
// word.
bool TakeBack(const std::string& path, mode_t kind) {
  std::string why = InTheWay(path, kind);
  if (why.empty()) return true;
  std::error_code failed;
  std::filesystem::remove_all(path, failed);
  SayOnStderr(state.program, "%s is in the way of the single instance (%s); %s\n", path.c_str(),
              why.c_str(),
              failed ? "it cannot be removed, so this calculator runs without looking for "
                       "another one"
                     : "it was removed");
  return !failed;
}

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
  std::string text = name;
  std::replace(text.begin(), text.end(), '/', '_');
  return text;
}

std::string ReadRecord(const std::string& record) {
  std::string text;
  if (!ReadTextFile(record, &text, PATH_MAX + 1)) return "";
  return text.substr(0, text.find('\n'));
}

// The folder recorded in the cache, or a new one made by mkdtemp and recorded.
std::string RecordedFolder() {
  const std::string cache = UserCacheHome();
  if (cache.empty())
    return NoFolder(
        "there is no runtime folder ($XDG_RUNTIME_DIR) and no cache folder to "
        "record a private one in");
  std::string recordFolder = cache + "/" + state.program;
  if (!MakePrivateFolders(recordFolder) || !IsPrivateFolderOfOurs(recordFolder, true))
    return NoFolder("there is no runtime folder ($XDG_RUNTIME_DIR) and " + recordFolder +
                    " is not a private folder of this user");
  const std::string record = recordFolder + "/instance-folder-" + HostName();
  const char* temporary = Env("TMPDIR");
  const std::string base = temporary && temporary[0] == '/' ? temporary : "/tmp";

  std::string recorded = ReadRecord(record);
  if (!recorded.empty() && IsPrivateFolderOfOurs(recorded, false)) return recorded;
  if (!recorded.empty() && access(recorded.c_str(), F_OK) == 0) {
    // Ours once, someone else's now: never used again.
    SayOnStderr(state.program, "%s is no longer a private folder of this user; using a new one\n",
                recorded.c_str());
  }
  std::string made = base + "/" + state.program + "-XXXXXX";
  if (!mkdtemp(made.data()))
    return NoFolder("no private folder can be made in " + base + " (" + std::strerror(errno) + ")");
  if (!ReplaceTextFile(record, made + '\n')) {
    rmdir(made.c_str());
    return NoFolder("the private folder cannot be recorded in " + recordFolder);
  }
  // Two first starts at once: both use the folder recorded last.
  std::string winner = ReadRecord(record);
  if (winner != made && IsPrivateFolderOfOurs(winner, false)) {
    rmdir(made.c_str());
    return winner;
  }
  return made;
}

// The private folder, made 0700, or "" (said once) when there is none.
std::string PrivateFolder() {
  // Without a name the folder would be the runtime folder itself, shared by all.
  if (state.program.empty()) return NoFolder("the program has no name to keep a private folder by");
  const std::string runtime = UserRuntimeFolder();
  if (runtime.empty()) return RecordedFolder();
  if (access(runtime.c_str(), F_OK) != 0 && errno == ENOENT)
    return NoFolder(runtime + " ($XDG_RUNTIME_DIR) does not exist");
  std::string folder = runtime + "/" + state.program;
  if ((mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) ||
      !IsPrivateFolderOfOurs(folder, true)) {
    ReportOnce(folder + " is not a private folder of this user");
    return "";
  }
  return folder;
}

std::string CurrentDriver() {
  if (!state.driver.empty()) return state.driver;
  return Env("DISPLAY") ? "x11" : "wayland";
}

// The socket's path for the current display, or "" (said once) when it cannot be one.
std::string SocketPath() {
  std::string folder = PrivateFolder();
  if (folder.empty()) return "";
  std::string path = folder + "/" +
                     SingleInstanceDisplayName(CurrentDriver(), std::getenv("DISPLAY"),
                                               std::getenv("WAYLAND_DISPLAY"));
  // Room for the lock's name too, which is longer.
  if ((path + ".lock").size() >= sizeof(sockaddr_un::sun_path)) {
    ReportOnce("the socket path " + path + " is longer than a socket address holds (" +
               std::to_string(sizeof(sockaddr_un::sun_path) - 1) + " bytes at most)");
    return "";
  }
  return path;
}

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address;
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), std::min(path.size() + 1, sizeof address.sun_path));
  return address;
}

bool PeerIsSameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
         peer.uid == getuid();
}

std::string EncodeRequest(char op, const std::u16string& className, const std::u16string& title) {
  uint16_t units[2] = {uint16_t(className.size()), uint16_t(title.size())};
  std::string request(Magic, sizeof Magic);
  request += op;
  request.append(reinterpret_cast<const char*>(units), sizeof units);
  request.append(reinterpret_cast<const char*>(className.data()),
                 className.size() * sizeof(char16_t));
  request.append(reinterpret_cast<const char*>(title.data()), title.size() * sizeof(char16_t));
  return request;
}

enum class Parse { Incomplete, Complete, Invalid };

Parse ParseRequest(const std::string& bytes, Request* request) {
  if (bytes.compare(0, std::min(bytes.size(), sizeof Magic), Magic,
                    std::min(bytes.size(), sizeof Magic)) != 0)
    return Parse::Invalid;
  if (bytes.size() < HeaderBytes) return Parse::Incomplete;
  char op = bytes[sizeof Magic];
  if (op != OpFind && op != OpRaise) return Parse::Invalid;
  uint16_t units[2];
  std::memcpy(units, bytes.data() + sizeof Magic + 1, sizeof units);
  if (units[0] > MaxTextUnits || units[1] > MaxTextUnits) return Parse::Invalid;
  size_t total = HeaderBytes + (size_t(units[0]) + units[1]) * sizeof(char16_t);
  if (bytes.size() < total) return Parse::Incomplete;
  if (bytes.size() > total) return Parse::Invalid;  // a client of ours waits after its request
  request->op = op;
  const char* text = bytes.data() + HeaderBytes;
  request->className.assign(units[0], u'\0');
  std::memcpy(request->className.data(), text, units[0] * sizeof(char16_t));
  request->title.assign(units[1], u'\0');
  std::memcpy(request->title.data(), text + units[0] * sizeof(char16_t),
              units[1] * sizeof(char16_t));
  return Parse::Complete;
}

// Waits for fd to become ready for events until deadline; false when it did not.
bool WaitFor(int fd, short events, uint64_t deadlineMs) {
  for (;;) {
    uint64_t now = MonotonicMs();
    if (now >= deadlineMs) return false;
    pollfd p{fd, events, 0};
    int n = poll(&p, 1, int(deadlineMs - now));
    if (n < 0 && errno == EINTR) continue;
    return n > 0 && (p.revents & events);
  }
}

bool AskRemote(char op, const std::u16string& className, const std::u16string& title) {
  // While this process listens, no other instance can: the lock says so.
  if (IsListener()) return false;
  if (className.size() > MaxTextUnits || title.size() > MaxTextUnits) return false;
  uint64_t deadline = MonotonicMs() + HandOverMs;
  if (op == OpRaise && state.handOverPending) deadline = state.handOverEndMs;
  state.handOverPending = false;
  std::string path = SocketPath();
  if (path.empty()) return false;
  sockaddr_un address = AddressOf(path);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool connected = false, backlogFull = false;
  for (;;) {
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      connected = true;
      break;
    }
    if (errno == EINTR) continue;
    // A full backlog: a listener that does not accept. Anything else: no listener.
    backlogFull = errno == EAGAIN;
    if (!backlogFull || MonotonicMs() + ConnectRetryMs >= deadline) break;
    usleep(ConnectRetryMs * 1000);
  }
  bool found = false, silent = false;
  if (connected && PeerIsSameUser(fd)) {
    std::string request = EncodeRequest(op, className, title);
    // The request fits an empty socket buffer, so it is sent whole or not at all.
    char reply = 0;
    bool sent = send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size());
    silent = sent && !WaitFor(fd, POLLIN, deadline);
    found = sent && !silent && recv(fd, &reply, 1, 0) == 1 && reply == 1;
  } else if (!connected && backlogFull) {
    silent = true;  // it never took the connection
  }
  close(fd);
  if (silent && !state.reported) {
    state.reported = true;
    SayOnStderr(state.program,
                "the calculator already running on this display did not answer within %d ms; "
                "this one runs on its own\n",
                HandOverMs);
  }
  if (op == OpFind && found) {
    state.handOverEndMs = deadline;
    state.handOverPending = true;
  }
  return found;
}

// Only the listener answers, and it never asks another instance: a window of its
// own, brought forward as SetForegroundWindow does.
void Answer(const Request& request) {
  HWND window = FindLocalWindow(request.className.empty() ? nullptr : &request.className,
                                request.title.empty() ? nullptr : &request.title);
  if (window && request.op == OpRaise) {
    ShowWindow(window, SW_SHOW);
    if (state.raise) state.raise();
  }
  char reply = window ? 1 : 0;
  // One byte into a socket nobody else wrote to: never blocks; a client that gave
  // up is simply gone.
  if (send(request.fd, &reply, 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {}
}

bool LocalDisplay(std::string_view host) {
  return host.empty() || host == "unix" || host == "localhost" || host == "127.0.0.1" ||
         host == "::1";
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Escaped(std::string_view text) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
        c == '_' || c == '-') {
      out += char(c);
    } else {
      out += '%';
      out += Hex[c >> 4];
      out += Hex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string SingleInstanceDisplayName(std::string_view driver, const char* x11Display,
                                      const char* waylandDisplay) {
  if (driver == "wayland") {
    std::string_view socket = waylandDisplay && *waylandDisplay ? waylandDisplay : "wayland-0";
    while (socket.size() > 1 && socket.back() == '/') socket.remove_suffix(1);
    if (size_t slash = socket.find_last_of('/'); slash != std::string_view::npos)
      socket.remove_prefix(slash + 1);
    return "wayland-" + Escaped(socket);
  }
  // [host]:number[.screen]: the screens of one server are one display.
  std::string_view display = x11Display ? x11Display : "";
  if (size_t colon = display.find_last_of(':'); colon != std::string_view::npos) {
    std::string_view host = display.substr(0, colon), rest = display.substr(colon + 1);
    size_t dot = rest.find('.');
    std::string_view number = rest.substr(0, dot);
    std::string_view screen = dot == std::string_view::npos ? "0" : rest.substr(dot + 1);
    if (AllDigits(number) && AllDigits(screen)) {
      size_t significant = number.find_first_not_of('0');
      number = significant == std::string_view::npos ? "0" : number.substr(significant);
      return LocalDisplay(host) ? "x11-" + std::string(number)
                                : "x11-" + Escaped(host) + "-" + std::string(number);
    }
  }
  // Not of the usual form: the text itself keeps such displays apart.
  return "x11-" + Escaped(display);
}

void SingleInstanceUseDriver(const std::string& driver) { state.driver = driver; }

void SingleInstanceUseName(const std::string& program) { state.program = program; }

bool SingleInstanceListen() {
  if (IsListener()) return true;
  CloseListener();
  std::string socketPath = SocketPath();
  if (socketPath.empty()) return false;
  sockaddr_un address = AddressOf(socketPath);

  const std::string lockPath = socketPath + ".lock";
  if (!TakeBack(lockPath, S_IFREG)) return false;
  int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lockFd < 0) return false;
  if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {  // another live instance listens
    close(lockFd);
    return false;
  }
  if (!TakeBack(socketPath, S_IFSOCK)) {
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
  CloseListener();
  state.reported = false;
}

std::string SingleInstanceSocketPath() { return IsListener() ? state.socketPath : ""; }

namespace {

void CloseListener() {
  if (state.listenFd >= 0) {
    if (state.owner == getpid()) unlink(state.socketPath.c_str());
    close(state.listenFd);
  }
  if (state.lockFd >= 0) close(state.lockFd);
  state.listenFd = -1;
  state.lockFd = -1;
  state.owner = 0;
  state.socketPath.clear();
  std::lock_guard<std::mutex> lock(requestsMutex);
  for (const Request& request : requests) close(request.fd);
  requests.clear();
}

}  // namespace

bool SingleInstanceFindRemote(const std::u16string& className, const std::u16string& title) {
  return AskRemote(OpFind, className, title);
}

bool SingleInstanceRaiseRemote(const std::u16string& className, const std::u16string& title) {
  return AskRemote(OpRaise, className, title);
}

SingleInstanceReader::SingleInstanceReader() {
  // A copy of the descriptor: the original may be closed while the watcher polls.
  if (IsListener()) listenFd_ = fcntl(state.listenFd, F_DUPFD_CLOEXEC, 0);
}

SingleInstanceReader::~SingleInstanceReader() {
  for (const Connection& c : connections_) close(c.fd);
  if (listenFd_ >= 0) close(listenFd_);
}

int SingleInstanceReader::AddTo(std::vector<pollfd>& fds) const {
  if (listenFd_ < 0) return -1;
  // At the limit of connections, the listening socket waits: the backlog holds the
  // next clients until one of these is done.
  fds.push_back({listenFd_, short(connections_.size() < MaxConnections ? POLLIN : 0), 0});
  int timeout = -1;
  uint64_t now = MonotonicMs();
  for (const Connection& c : connections_) {
    fds.push_back({c.fd, POLLIN, 0});
    int left = c.deadlineMs > now ? int(c.deadlineMs - now) : 0;
    if (timeout < 0 || left < timeout) timeout = left;
  }
  return timeout;
}

bool SingleInstanceReader::Process(const std::vector<pollfd>& fds, size_t first) {
  if (listenFd_ < 0 || first >= fds.size()) return false;
  bool complete = false;
  const uint64_t now = MonotonicMs();
  // The connections polled are the first ones of the list; later ones were
  // accepted below and are polled next time.
  size_t polled = std::min(connections_.size(), fds.size() - first - 1);
  std::vector<Connection> kept;
  for (size_t i = 0; i < connections_.size(); ++i) {
    Connection& c = connections_[i];
    bool drop = false;
    if (i < polled && fds[first + 1 + i].revents) {
      char buffer[512];
      ssize_t n = recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        c.bytes.append(buffer, size_t(n));
        Request request{c.fd, 0, {}, {}};
        switch (ParseRequest(c.bytes, &request)) {
          case Parse::Incomplete: break;
          case Parse::Invalid: drop = true; break;
          case Parse::Complete: {
            std::lock_guard<std::mutex> lock(requestsMutex);
            requests.push_back(std::move(request));
            complete = true;
            continue;  // the interface thread answers and closes it
          }
        }
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        drop = true;
      }
    }
    if (!drop && now >= c.deadlineMs) drop = true;  // an idle client holds no one up
    if (drop)
      close(c.fd);
    else
      kept.push_back(std::move(c));
  }
  connections_ = std::move(kept);
  if (fds[first].revents & POLLIN) {
    while (connections_.size() < MaxConnections) {
      int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR) continue;
        break;  // EAGAIN: everyone waiting was taken
      }
      if (!PeerIsSameUser(fd)) {
        close(fd);
        continue;
      }
      connections_.push_back({fd, now + ReadLimitMs, {}});
    }
  }
  return complete;
}

void SingleInstanceServe() {
  std::vector<Request> waiting;
  {
    std::lock_guard<std::mutex> lock(requestsMutex);
    waiting.swap(requests);
  }
  for (const Request& request : waiting) {
    if (IsListener()) Answer(request);
    close(request.fd);
  }
}

int SingleInstanceDescriptor() { return IsListener() ? state.listenFd : -1; }

void SingleInstanceSetRaiseHandler(void (*raise)()) { state.raise = raise; }
