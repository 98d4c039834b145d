#include "platform/core/src/StderrLine.h"

#include <cstdarg>
#include <cstdio>

void SayOnStderr(const std::string& program, const char* format, ...) {
  va_list arguments, again;
  va_start(arguments, format);
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  std::string text(length > 0 ? size_t(length) : 0, '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  // One call for the whole line, so that the lines of two threads never interleave.
  if (program.empty())
    std::fprintf(stderr, "%s", text.c_str());
  else
    std::fprintf(stderr, "%s: %s", program.c_str(), text.c_str());
}
