/*
 * Starts the vexocalc binary as a child process confined to a sandbox folder and collects what it
 * printed, how it ended and what it used. Headless and Setting build argument lists and hand them
 * to Run, which calls Start and then Wait. Start and Wait communicate through the files stdin,
 * stdout and stderr in the sandbox; the next Start truncates them, so runs in one Sandbox must not
 * overlap. The free functions prepare what the tests need around such a run: files owned by
 * another user, probes of what the test process may do, and bitmap images.
 */
#include "reliability/Program.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__, while Clang answers through __has_feature. That test is nested
// because a preprocessor without __has_feature could not parse it in one condition.
#define VEXO_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXO_UNDER_ASAN 1
#endif
#endif

namespace fs = std::filesystem;

namespace {

// Root writes through any mode bits; without these two capabilities it is held to
// them like everyone else. Dropped from the bounding set, they stay lost after exec.
bool DropModeOverride() {
  if (prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
      prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0)
    return false;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  // Version 3 of the interface splits the capability sets into two 32-bit halves. Both
  // capabilities have numbers below 32, so only data[0] changes; capget fills the rest, which
  // capset then writes back as it was.
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  const uint32_t override = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
  // Clearing the current sets matters as well as the bounding set: PermissionsCanApply opens its
  // probe without an exec, and root could regain an inheritable capability at exec.
  data[0].effective &= ~override;
  data[0].permitted &= ~override;
  data[0].inheritable &= ~override;
  return syscall(SYS_capset, &header, data) == 0;
}

// Built from nothing rather than copied, so the developer's own HOME or XDG folders do not reach
// the program; only the variables named in the two loops are passed on, and only when set.
std::vector<std::string> ChildEnvironment(const Sandbox& box, bool withDisplay) {
  std::vector<std::string> env = {
      "PATH=/usr/local/bin:/usr/bin:/bin",
      "HOME=" + box.Path("home"),
      "XDG_CONFIG_HOME=" + box.Path("config"),
      "XDG_DATA_HOME=" + box.Path("data"),
      "XDG_CACHE_HOME=" + box.Path("cache"),
      "XDG_RUNTIME_DIR=" + box.Path("runtime"),
      "LANG=C.UTF-8",
  };
  for (const char* pass : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TMPDIR"})
    if (const char* value = std::getenv(pass)) env.push_back(std::string(pass) + "=" + value);
  if (withDisplay)
    for (const char* pass : {"DISPLAY", "XAUTHORITY"})
      if (const char* value = std::getenv(pass)) env.push_back(std::string(pass) + "=" + value);
  return env;
}

}  // namespace

std::string Executable() { return VEXOCALC_BINARY_DIR "/bin/vexocalc"; }
std::string BundledWindows() { return VEXOCALC_BINARY_DIR "/share/vexocalc/device/Windows"; }

// A file that cannot be opened gives "", the same as an empty one; use FileExists where the
// difference matters.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // ASSERT_TRUE returns from this function only, so the calling test carries on after the failure
  // is recorded.
  ASSERT_TRUE(out.good()) << path;
}

// lstat does not follow links, so a dangling symlink counts as existing, and a FIFO is not opened.
bool FileExists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

Sandbox::Sandbox() {
  for (const char* folder :
       {"home", "config", "data", "cache", "runtime", "root", "root/Windows", "store"})
    fs::create_directories(Path(folder));
  fs::permissions(Path("runtime"), fs::perms::owner_all);
}

// Tests make folders read-only; they are given back so that the folder can be removed.
Sandbox::~Sandbox() {
  std::error_code ignored;
  // The iterator enters a folder on the increment, after the loop body has given the owner access
  // to it. Symlinks are skipped because changing their permissions would change the target, which
  // may lie outside the sandbox.
  for (auto it = fs::recursive_directory_iterator(folder_.Path(), ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored))
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
}

void Sandbox::InstallBundledSkin(const std::string& name, const std::string& as) const {
  fs::copy_file(BundledWindows() + "/" + name, Windows() + "/" + (as.empty() ? name : as),
                fs::copy_options::overwrite_existing);
}

void Sandbox::InstallRecorder(const std::string& hostPath) const {
  // The fallback's whole job here is to leave a trace of how it was started.
  WriteFile(hostPath, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" >> \"$0.ran\"\n");
  fs::permissions(hostPath, fs::perms::owner_all);
}

std::string Sandbox::WaitForRecord(const std::string& hostPath) const {
  for (int i = 0; i < 100; ++i) {
    if (FileExists(hostPath + ".ran")) {
      // The shell creates the .ran file before printf writes to it, so this pause gives the text
      // time to arrive.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return ReadFile(hostPath + ".ran");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Proving that nothing ran costs the full wait, about a second for each recorder asked about.
  return "";
}

RunResult Sandbox::Headless(std::vector<std::string> args, const std::string& input,
                            RunOptions options) const {
  // Replaces args and input in the options passed in; the caller's other fields, such as limits
  // and user, are kept.
  options.args = {"--headless", "--root", Root(), "--registry", Store()};
  options.args.insert(options.args.end(), args.begin(), args.end());
  options.input = input;
  return Run(options);
}

void Sandbox::Setting(const std::vector<std::string>& args) const {
  RunOptions options;
  options.args = {"settings", "--registry", Store()};
  options.args.insert(options.args.end(), args.begin(), args.end());
  RunResult r = Run(options);
  ASSERT_EQ(r.exitCode, 0) << r.err;
}

pid_t Sandbox::Start(const RunOptions& options) const {
  std::string in = Path("stdin"), out = Path("stdout"), err = Path("stderr");
  { std::ofstream(in, std::ios::binary | std::ios::trunc) << options.input; }
  std::vector<std::string> argStrings{Executable()};
  argStrings.insert(argStrings.end(), options.args.begin(), options.args.end());
  std::vector<std::string> envStrings = ChildEnvironment(*this, options.withDisplay);
  // The "=" belongs to the prefix, so unsetting HOME leaves a variable such as HOMEPAGE alone.
  // Removals come before additions: a name in both lists ends up set.
  for (const std::string& name : options.unset)
    std::erase_if(envStrings, [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
  for (const std::string& added : options.environment) {
    // For "HOME=/x" the prefix is "HOME=". Entries must contain "=", since an empty prefix would
    // match every variable.
    std::string name = added.substr(0, added.find('=') + 1);
    std::erase_if(envStrings, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    envStrings.push_back(added);
  }
  // These pointers refer to the characters inside the strings, so the two string vectors must not
  // change from here on. The arrays are made before fork because allocating memory in the child is
  // not async-signal-safe.
  std::vector<char*> argv, envp;
  for (auto& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid != 0) return pid;
  // The child: only async-signal-safe calls from here to exec.
  int fdIn = open(in.c_str(), O_RDONLY);
  // Output goes to files, not pipes, so a talkative child cannot block on a full pipe while Wait
  // merely polls. They are opened before the user switch, and the descriptors stay usable after
  // it.
  int fdOut = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int fdErr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fdIn < 0 || fdOut < 0 || fdErr < 0) _exit(126);
  dup2(fdIn, 0);
  dup2(fdOut, 1);
  dup2(fdErr, 2);
  // With the sandbox as working folder, a stray relative "touch PWNED" lands where MarkerAnywhere
  // searches.
  if (chdir(folder_.Path().c_str()) != 0) _exit(126);
  // A process group of its own lets Wait kill the programs the child has started along with it.
  setpgid(0, 0);
  if (options.openUmask) umask(0);
#ifndef VEXO_UNDER_ASAN
  // AddressSanitizer reserves terabytes of address space for its shadow memory.
  struct rlimit as {
    options.addressSpace, options.addressSpace
  };
  setrlimit(RLIMIT_AS, &as);
#endif
  if (options.fileSize != RLIM_INFINITY) {
    // An ignored signal stays ignored across exec, so a write past the limit fails with EFBIG
    // instead of killing the program. The limit covers the stdout and stderr files too.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit fsize {
      options.fileSize, options.fileSize
    };
    setrlimit(RLIMIT_FSIZE, &fsize);
  }
  if (options.permissionsApply && !DropModeOverride()) _exit(125);
  // The order matters: groups and gid change while the process is still root, because after
  // setresuid it may no longer change them. DropModeOverride above needs root's privileges for the
  // same reason. Exit codes 124 to 127 report a setup step that failed.
  if (options.user != 0 &&
      (setgroups(0, nullptr) != 0 || setresgid(options.user, options.user, options.user) != 0 ||
       setresuid(options.user, options.user, options.user) != 0))
    _exit(124);
  execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

RunResult Sandbox::Wait(pid_t pid, const RunOptions& options,
                        std::chrono::steady_clock::time_point started) const {
  RunResult result;
  int status = 0;
  struct rusage usage {};
  for (;;) {
    pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() - started > options.timeout) {
      result.timedOut = true;
      kill(-pid, SIGKILL);
      // If the child has not reached setpgid yet, its group does not exist and the first kill
      // finds nothing; this one still hits the child. A run killed here normally reports timedOut,
      // signal 9 and exitCode -1.
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  result.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  result.maxRssKb = usage.ru_maxrss;
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = ReadFile(Path("stdout"));
  result.err = ReadFile(Path("stderr"));
  return result;
}

RunResult Sandbox::Run(RunOptions options) const {
  auto started = std::chrono::steady_clock::now();
  pid_t pid = Start(options);
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return {};
  }
  return Wait(pid, options, started);
}

bool MemoryIsMeasured() {
#ifdef VEXO_UNDER_ASAN
  return false;
#else
  return true;
#endif
}

std::string WhyUsersCannotSwitch() {
  if (geteuid() != 0) return "only root can act as other users";
  if (std::system("command -v setpriv >/dev/null") != 0) return "setpriv is not installed";
  return "";
}

int AsNobody(std::vector<std::string> command) {
  // The "--" keeps setpriv from taking the command's own dashes as its options. Unlike Start, this
  // child inherits the test's environment and working folder, and its program is looked up in
  // PATH.
  command.insert(command.begin(),
                 {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"});
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The test writes a staged copy and nobody copies it, which makes nobody the owner of the new
// file. Mode 0644 lets nobody read the copy whatever the umask, and the folder must already be
// writable for others, as after ShareWithOthers.
void PlantAsNobody(const std::string& path, const std::string& bytes) {
  std::string staged = path + ".staged";
  WriteFile(staged, bytes);
  chmod(staged.c_str(), 0644);
  EXPECT_EQ(AsNobody({"cp", "--", staged, path}), 0) << path;
  unlink(staged.c_str());
}

void Sandbox::ShareWithOthers(const std::string& folder) const {
  // Others may pass through the sandbox to the folder, as through a home to /tmp.
  for (std::string at = folder; at.size() >= Base().size(); at = fs::path(at).parent_path())
    fs::permissions(at, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
  fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);
}

bool PermissionsCanApply() {
  if (geteuid() != 0) return true;
  TempFolder folder("vexocalc-modes");
  std::string dir = folder.Path().string();
  chmod(dir.c_str(), 0500);
  // Dropped capabilities cannot be regained, so a throwaway child tries it. It exits with 0 if the
  // file was refused, 1 if it could be created and 2 if the drop failed.
  pid_t pid = fork();
  if (pid == 0) {
    if (!DropModeOverride()) _exit(2);
    int fd = open((dir + "/probe").c_str(), O_WRONLY | O_CREAT, 0600);
    _exit(fd < 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  chmod(dir.c_str(), 0700);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string MakeBmp(int width, int height, const std::vector<uint32_t>& pixels) {
  // Rows are padded to a multiple of four bytes: width 3 gives 9 bytes rounded up to 12, width 4
  // gives exactly 12. A 3 by 2 image thus has 24 image bytes and a 78-byte file.
  const int rowBytes = (width * 3 + 3) & ~3;
  const uint32_t imageBytes = uint32_t(rowBytes) * uint32_t(height);
  std::string bmp;
  auto put16 = [&](uint32_t v) {
    bmp += char(v & 0xFF);
    bmp += char((v >> 8) & 0xFF);
  };
  auto put32 = [&](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  bmp += "BM";
  // The pixels start at 54, after a 14-byte file header and a 40-byte info header.
  put32(54 + imageBytes);
  put32(0);
  put32(54);
  put32(40);  // BITMAPINFOHEADER
  put32(uint32_t(width));
  put32(uint32_t(height));  // positive: rows bottom first
  put16(1);
  put16(24);
  put32(0);
  put32(imageBytes);
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
      // Lowest byte first gives the blue, green, red order of the format: 0x112233 is written as
      // 33 22 11.
      bmp += char(p & 0xFF);
      bmp += char((p >> 8) & 0xFF);
      bmp += char((p >> 16) & 0xFF);
    }
    bmp.append(size_t(rowBytes - width * 3), '\0');
  }
  return bmp;
}
