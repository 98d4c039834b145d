/*
 * Finds the user's base folders from environment variables, falling back to paths below the home
 * folder. A relative value counts as unset, and an empty string means no folder was found.
 */
#include "platform/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace {

const char* AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] == '/' ? value : nullptr;
}

std::string BelowHome(const char* variable, const char* belowHome) {
  if (const char* value = AbsoluteVariable(variable)) return value;
  // An unknown home stays empty; appending to it would give a path at the root, such as
  // "/.config".
  std::string home = UserHomeFolder();
  return home.empty() ? home : home + belowHome;
}

}  // namespace

std::string UserHomeFolder() {
  if (const char* home = AbsoluteVariable("HOME")) return home;
  // Without a usable HOME, the password database is asked.
  const passwd* user = getpwuid(getuid());
  return user && user->pw_dir && user->pw_dir[0] == '/' ? user->pw_dir : "";
}

std::string UserConfigFolder() { return BelowHome("XDG_CONFIG_HOME", "/.config"); }
std::string UserDataFolder() { return BelowHome("XDG_DATA_HOME", "/.local/share"); }
std::string UserCacheHome() { return BelowHome("XDG_CACHE_HOME", "/.cache"); }

std::string UserRuntimeFolder() {
  const char* runtime = AbsoluteVariable("XDG_RUNTIME_DIR");
  return runtime ? runtime : "";
}
