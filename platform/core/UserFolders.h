// The user's own folders, found by one rule for the whole program: an XDG variable
// counts only when it holds an absolute path (a relative one is ignored, as the XDG
// base directory rules say), HOME only when it is absolute, else the home of the
// user's passwd entry. The current folder is never one of them: a start from a
// folder others can write must not read what they left there.
#pragma once

#include <string>

// "" when the user has no usable home (nor the XDG variable that would stand in).
std::string UserHomeFolder();
std::string UserConfigFolder();   // $XDG_CONFIG_HOME or ~/.config
std::string UserDataFolder();     // $XDG_DATA_HOME or ~/.local/share
std::string UserCacheHome();      // $XDG_CACHE_HOME or ~/.cache
std::string UserRuntimeFolder();  // $XDG_RUNTIME_DIR, "" without one
