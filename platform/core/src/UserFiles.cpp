/*
 * Reads and replaces small files whole and makes the folders on a path. Reads and writes run in
 * loops, since one call may move fewer bytes than asked or be interrupted by a signal.
 */
#include "platform/core/src/UserFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/core/src/OwnFiles.h"
#include "platform/DeviceConfig.h"

bool ReadTextFile(const std::string& path, std::string* text, size_t maxBytes) {
  struct stat st {};
  int fd = OpenOwnRegularFile(path, &st);
  if (fd < 0) return false;
  if (uint64_t(st.st_size) > maxBytes) {
    close(fd);
    return false;
  }
  text->clear();
  char buffer[4096];
  bool ok = true;
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    // The size was checked before reading, but the file can grow meanwhile, so the limit is held
    // again for each piece.
    if (text->size() + size_t(got) > maxBytes) {
      ok = false;
      break;
    }
    text->append(buffer, size_t(got));
  }
  close(fd);
  return ok;
}

bool ReplaceTextFile(const std::string& path, const std::string& text) {
  std::string temporary = path + ".XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += size_t(put);
  }
  // A failed close counts as a failed write, so a doubtful temporary file is never renamed over
  // path.
  bool written = close(fd) == 0 && done == text.size();
  if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool MakePrivateFolders(const std::string& path) {
  // Starting at 1 skips the root slash: "/a/b" makes "/a", then "/a/b" when no slash is left.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string prefix = path.substr(0, slash);
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}
