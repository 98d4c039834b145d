#include "platform/hosts/src/EmptyCompose.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

std::string EmptyComposeFile() {
  static const std::string path = [] {
    // A file of the process alone, in memory, that no one else can name or change.
    int fd = memfd_create("compose", MFD_CLOEXEC);
    if (fd < 0) return std::string();
    const char text[] = "# no compose sequences\n";
    if (write(fd, text, std::strlen(text)) != ssize_t(std::strlen(text))) {
      close(fd);
      return std::string();
    }
    return "/proc/self/fd/" + std::to_string(fd);
  }();
  return path;
}
