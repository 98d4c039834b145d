#include "shell/SkinWatch.h"

#include "shell/Globals.h"

#include <cstdio>

#include "engine/Text.h"
#include "platform/File.h"
#include "platform/FileWatch.h"
#include "platform/Utf8.h"
#include "platform/Window.h"
#include "skin/Skin.h"

namespace {

Text WatchedPath;
// A file still being written fails to load, perhaps several times over: the author
// hears of it once, and again when the reason changes or after a good load.
ReloadOutcome Reported = ReloadOutcome::Reloaded;

// Why the face stays, for the line the author reads; none for a good load.
const char* KeptOutBecause(ReloadOutcome outcome) {
  switch (outcome) {
    case ReloadOutcome::Reloaded: return nullptr;
    case ReloadOutcome::Unreadable: return "cannot be loaded; the face stays as it was";
    case ReloadOutcome::NoDisplay:
      return "has no display area in its key map; the face stays as it was (vexocalc skin "
             "check shows what its key map holds)";
    case ReloadOutcome::NoKeys:
      return "has no key in its key map, only the display area; the face stays as it was "
             "(vexocalc skin check shows what its key map holds)";
  }
  return nullptr;
}

}  // namespace

void WatchSkinFile(HWND window) {
  WatchedPath = SkinFilePath();
  Reported = ReloadOutcome::Reloaded;
  WatchDeviceFile(WatchedPath.c_str(), window, SkinFileSavedMessage);
}

void OnSkinFileSaved(HWND window) {
  if (WatchedPath.empty()) return;
  const ReloadOutcome outcome = ReloadSkin(TheSkin, WatchedPath);
  if (const char* because = KeptOutBecause(outcome)) {
    if (outcome != Reported)
      std::fprintf(stderr, "vexocalc: the saved skin %s %s\n",
                   DeviceHostPath(WatchedPath.c_str()).c_str(), because);
    Reported = outcome;
    return;
  }
  Reported = ReloadOutcome::Reloaded;
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
}
