// Script text as a user or a tool may write it, run against the live calculator.
// Screenshots go to one file in the fuzz root, whatever name the script gives, and
// the pauses of one input add up to a second at most: every command is reached (a
// held key lasts long enough for its tooltip), and no input runs into the timeout
// by asking to wait a day.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ScriptRunner.h"
#include "FuzzDevice.h"

namespace {

constexpr long PauseBudgetMs = 1000;

// A pause the runner would take, in plain digits; one it refuses is left as it is,
// to reach its error. Past 9 digits it is more than a day, which the runner refuses.
bool Pause(const std::string& word, long* ms) {
  if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos) return false;
  size_t digits = word.find_first_not_of('0');
  if (digits == std::string::npos) digits = word.size();
  if (word.size() - digits > 9) return false;
  *ms = digits == word.size() ? 0 : std::stol(word.substr(digits));
  return true;
}

std::string Tamed(std::string line, long* budget) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.rfind("screenshot ", 0) == 0) return "screenshot " + FuzzRoot() + "/shot.png";
  long ms = 0;
  if (line.rfind("wait ", 0) == 0 && Pause(line.substr(5), &ms)) {
    ms = std::min(ms, *budget);
    *budget -= ms;
    return "wait " + std::to_string(ms);
  }
  if (line.rfind("hold ", 0) == 0) {
    std::istringstream in(line.substr(5));
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    if (words.size() == 2 && Pause(words[1], &ms)) {
      ms = std::min(ms, *budget);
      *budget -= ms;
      return "hold " + words[0] + " " + std::to_string(ms);
    }
  }
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzDevice(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnsureProgramRunning();
  std::string script(reinterpret_cast<const char*>(data), size);
  std::istringstream lines(script);
  std::string kept;
  long budget = PauseBudgetMs;
  for (std::string line; std::getline(lines, line);) kept += Tamed(line, &budget) + '\n';
  std::istringstream in(kept);
  std::ostringstream out, err;
  RunScript(TheCalculator(), in, out, err);
  return 0;
}
