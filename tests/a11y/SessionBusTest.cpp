// Where the program looks for the session bus when the environment names none: the
// user's bus socket in the runtime folder, and only when it is the user's own, since
// a bus of another user could pose as the desktop and drive the calculator.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "support/Spawn.h"

namespace {

const std::string Program = VEXOCALC_BINARY_DIR "/bin/vexocalc";
constexpr uid_t Nobody = 65534;

// Whether the program, started with no session bus address, connects to a socket at
// $XDG_RUNTIME_DIR/bus owned by owner.
bool ConnectsToBusSocketOf(uid_t owner) {
  const std::string path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/bus";
  unlink(path.c_str());
  int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(listen(listener, 4), 0);
  EXPECT_EQ(chown(path.c_str(), owner, getgid()), 0);
  const std::string registry = std::string(std::getenv("XDG_CONFIG_HOME")) + "/r.sqlite3";
  pid_t child =
      SpawnProgram({"env", "-u", "DBUS_SESSION_BUS_ADDRESS", Program, "--registry", registry},
                   {nullptr, -1, true});
  pollfd ready{listener, POLLIN, 0};
  const bool connected = poll(&ready, 1, 5000) == 1;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(listener);
  unlink(path.c_str());
  return connected;
}

TEST(SessionBusTest, TheRuntimeFoldersBusSocketIsUsedOnlyWhenItIsTheUsers) {
  if (const char* skip = std::getenv("VEXO_A11Y_SKIP")) GTEST_SKIP() << skip;
  if (getuid() != 0) GTEST_SKIP() << "giving the socket to another user needs root";
  EXPECT_TRUE(ConnectsToBusSocketOf(getuid()));
  EXPECT_FALSE(ConnectsToBusSocketOf(Nobody));
}

}  // namespace
