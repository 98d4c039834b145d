// Script text as a user or a tool may write it, run against the live calculator.
// Screenshots are left out: they write wherever the script says.
#include <sstream>
#include <string>

#include "FuzzDevice.h"
#include "shell/ScriptRunner.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzDevice(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnsureProgramRunning();
  std::string script(reinterpret_cast<const char*>(data), size);
  std::istringstream lines(script);
  std::string kept;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("screenshot", 0) != 0) kept += line + '\n';
  std::istringstream in(kept);
  std::ostringstream out, err;
  RunScript(in, out, err);
  return 0;
}
