#include "platform/drawing/src/FontFileCache.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <string_view>

#include "platform/core/src/UserFiles.h"
#include "platform/DeviceConfig.h"
#include "platform/UserFolders.h"

namespace {

constexpr const char* CacheFileName = "fonts.cache";

// Lines of the cache file after the header and the fingerprint: request TAB index TAB path.
struct Choices {
  bool read = false;
  std::string folder;  // the cache folder they were read from
  std::string fingerprint;
  std::map<std::string, FaceChoice> entries;
};

// The program's name in the header keeps apart the caches of two programs that
// share a folder; 2: OpenType weights.
std::string CacheHeader() { return DeviceConfiguration().names.program + " face choices 2"; }

Choices& TheChoices() {
  static Choices* choices = new Choices;
  return *choices;
}

// What fontconfig reads before it can answer: its configuration files and folders
// and its caches. Installing a font (fc-cache) or changing a rule moves one of them.
std::string FontconfigFingerprint() {
  if (std::getenv("FONTCONFIG_FILE") || std::getenv("FONTCONFIG_PATH") ||
      std::getenv("FONTCONFIG_SYSROOT"))
    return "";  // a configuration chosen for this run: always ask fontconfig
  const std::string config = UserConfigFolder() + "/fontconfig";
  const std::string cache = UserCacheHome() + "/fontconfig";
  const std::string home = UserHomeFolder();
  const std::string watched[] = {"/etc/fonts",
                                 "/etc/fonts/fonts.conf",
                                 "/etc/fonts/conf.d",
                                 "/var/cache/fontconfig",
                                 config,
                                 config + "/fonts.conf",
                                 config + "/conf.d",
                                 cache,
                                 home + "/.fonts.conf",
                                 home + "/.fonts.conf.d",
                                 home + "/.fonts"};
  std::string out;
  for (const std::string& path : watched) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
      out += "-;";
      continue;
    }
    out += std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec) + ':' +
           std::to_string(st.st_size) + ';';
  }
  return out;
}

std::string CacheFolder() { return DeviceConfiguration().cacheFolder; }

void ReadChoices(Choices& choices) {
  choices.read = true;
  choices.folder = CacheFolder();
  choices.entries.clear();
  choices.fingerprint = CacheFolder().empty() ? "" : FontconfigFingerprint();
  if (choices.fingerprint.empty()) return;
  std::string text;
  if (!ReadTextFile(CacheFolder() + "/" + CacheFileName, &text)) return;
  std::string_view rest = text;
  auto nextLine = [&rest](std::string_view* line) {
    if (rest.empty()) return false;
    size_t end = rest.find('\n');
    *line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return true;
  };
  std::string_view header, fingerprint, entry;
  if (!nextLine(&header) || header != CacheHeader()) return;
  if (!nextLine(&fingerprint) || fingerprint != choices.fingerprint) return;
  while (nextLine(&entry)) {
    const std::string line(entry);
    size_t tab1 = line.find('\t');
    size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) continue;
    FaceChoice choice;
    choice.index = std::atoi(line.substr(tab1 + 1, tab2 - tab1 - 1).c_str());
    choice.path = line.substr(tab2 + 1);
    if (!choice.path.empty() && choice.path[0] == '/')
      choices.entries[line.substr(0, tab1)] = choice;
  }
}

// Written whole to a temporary file and renamed over the old one, so a reader
// never sees half a cache.
void WriteChoices(const Choices& choices) {
  const std::string folder = CacheFolder();
  if (!MakePrivateFolders(folder)) return;
  std::string text = CacheHeader() + '\n' + choices.fingerprint + '\n';
  for (const auto& [request, choice] : choices.entries)
    text += request + '\t' + std::to_string(choice.index) + '\t' + choice.path + '\n';
  ReplaceTextFile(folder + "/" + CacheFileName, text);
}

}  // namespace

bool RecallFaceChoice(const std::string& request, FaceChoice* choice) {
  Choices& choices = TheChoices();
  if (!choices.read || choices.folder != CacheFolder()) ReadChoices(choices);
  auto it = choices.entries.find(request);
  if (it == choices.entries.end()) return false;
  struct stat st {};
  if (stat(it->second.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    choices.entries.erase(it);
    return false;
  }
  *choice = it->second;
  return true;
}

void RememberFaceChoice(const std::string& request, const FaceChoice& choice) {
  RememberFaceChoices({{request, choice}});
}

void RememberFaceChoices(const std::vector<std::pair<std::string, FaceChoice>>& learnt) {
  Choices& choices = TheChoices();
  if (!choices.read || choices.folder != CacheFolder()) ReadChoices(choices);
  if (choices.fingerprint.empty() || learnt.empty()) return;
  for (const auto& [request, choice] : learnt)
    if (request.find_first_of("\t\n") == std::string::npos &&
        choice.path.find('\n') == std::string::npos)
      choices.entries[request] = choice;
  WriteChoices(choices);
}

void ForgetFaceChoices() { TheChoices() = Choices{}; }
