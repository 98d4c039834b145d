// Runs the built vexocalc as a user would, in a sandbox of its own: a private HOME and
// XDG folders, a device root and a settings store inside one temporary folder whose
// name holds a space (so that every path the program is handed has one). The child is
// started by fork and exec with an argument vector, never through a shell.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/TempFolder.h"

struct RunOptions {
  std::vector<std::string> args;
  std::string input;                 // standard input
  rlim_t addressSpace = 1ull << 30;  // RLIMIT_AS; ignored under AddressSanitizer
  rlim_t fileSize = RLIM_INFINITY;   // RLIMIT_FSIZE; SIGXFSZ is ignored, as ENOSPC would be
  std::chrono::milliseconds timeout{30000};
  bool withDisplay = false;              // pass DISPLAY on (window tests)
  bool permissionsApply = false;         // root loses its override of file modes
  bool openUmask = false;                // umask 0: the program must choose its own modes
  std::vector<std::string> environment;  // NAME=VALUE, in place of the sandbox's
  std::vector<std::string> unset;        // names of the sandbox's variables to leave out
  uid_t user = 0;                        // another uid (and gid) to run as; 0: the test's own
};

struct RunResult {
  int exitCode = -1;  // -1 when killed by a signal
  int signal = 0;
  bool timedOut = false;
  double seconds = 0;
  long maxRssKb = 0;
  std::string out;
  std::string err;
};

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  std::string Base() const { return folder_.Path().string(); }
  std::string Path(const std::string& relative) const { return Base() + "/" + relative; }
  // The device root (--root) and its Windows folder.
  std::string Root() const { return Path("root"); }
  std::string Windows() const { return Path("root/Windows"); }
  std::string Store() const { return Path("store/registry.sqlite3"); }

  // Copies a bundled skin (by file name) into the device's Windows folder.
  void InstallBundledSkin(const std::string& name = "VexoCalc_P.gif",
                          const std::string& as = "") const;
  // A fallback program that records each start in Windows/<name>.ran.
  void InstallRecorder(const std::string& hostPath) const;
  // Waits up to a second for a recorder to have run; its record, or "".
  std::string WaitForRecord(const std::string& hostPath) const;

  // The program with `--headless --root ROOT --registry STORE` before args.
  RunResult Headless(std::vector<std::string> args, const std::string& input = "",
                     RunOptions options = {}) const;
  // `vexocalc settings --registry STORE ...`; asserts that it succeeds.
  void Setting(const std::vector<std::string>& args) const;
  RunResult Run(RunOptions options) const;
  // Makes folder (inside the sandbox) a shared one like /tmp: everyone may write in it
  // (sticky) and reach it.
  void ShareWithOthers(const std::string& folder) const;
  // Starts without waiting; the pid.
  pid_t Start(const RunOptions& options) const;
  // Waits for a started child, killing it after the timeout.
  RunResult Wait(pid_t pid, const RunOptions& options,
                 std::chrono::steady_clock::time_point started) const;

 private:
  TempFolder folder_{"vexocalc reliability"};
};

std::string Executable();
std::string BundledWindows();
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// Whether the tests can act as other users: plant files as nobody, run as a user
// without a passwd entry (only root can); otherwise the reason they cannot.
std::string WhyUsersCannotSwitch();
// Runs a command as the user nobody (by setpriv), as another local user would; its
// exit status.
int AsNobody(std::vector<std::string> command);
// A file of nobody's own with these bytes, made by nobody.
void PlantAsNobody(const std::string& path, const std::string& bytes);
// Whether a child can be kept from writing into a read-only folder (false for root
// without the capability to drop its override).
bool PermissionsCanApply();
// Whether children run under RLIMIT_AS and their peak memory means what it says: not
// under AddressSanitizer, whose shadow memory and the forked test process's own
// pages (counted until exec) swamp it.
bool MemoryIsMeasured();
// A 24-bit BMP of three panels of the given width and height: normal face, pressed
// face, key map; pixels are 0xRRGGBB, row-major, top row first, width 3*panel.
std::string MakeBmp(int width, int height, const std::vector<uint32_t>& pixels);
