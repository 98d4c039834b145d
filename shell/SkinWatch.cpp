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
// hears of it once, and again only after a good load.
bool Reported = false;

}  // namespace

void WatchSkinFile(HWND window) {
  WatchedPath = SkinFilePath();
  Reported = false;
  WatchDeviceFile(WatchedPath.c_str(), window, SkinFileSavedMessage);
}

void OnSkinFileSaved(HWND window) {
  if (WatchedPath.empty()) return;
  if (!ReloadSkin(TheSkin, FaceBackground, WatchedPath)) {
    if (!Reported)
      std::fprintf(stderr,
                   "vexocalc: the saved skin %s cannot be loaded; the face stays as it was\n",
                   DeviceHostPath(WatchedPath.c_str()).c_str());
    Reported = true;
    return;
  }
  Reported = false;
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
}
