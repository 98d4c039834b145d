/*
 * Picks the skin file that suits the screen, loads it into the skin, and can start the fallback
 * program. The settings and screen size are read again on each LoadSkin call, so a rotation leads
 * to another file name. The path is returned on failure too.
 */
#include "platform/Gdi.h"
#include "platform/System.h"
#include "settings/RegistryKey.h"
#include "settings/SettingsCatalogue.h"
#include "skin/Skin.h"

namespace {

constexpr int VgaSide = 480;

// Either side being 480 selects the vga names: 480 × 640 gives VexoCalc_P_vga, 240 × 320 gives
// VexoCalc_P.
const char16_t* BaseName(int cx, int cy) {
  const bool vga = cx == VgaSide || cy == VgaSide;
  if (cx == cy) return vga ? u"VexoCalc_S_vga" : u"VexoCalc_S";
  if (cx < cy) return vga ? u"VexoCalc_P_vga" : u"VexoCalc_P";
  return vga ? u"VexoCalc_L_vga" : u"VexoCalc_L";
}

}  // namespace

Text SkinFilePath() {
  RegistryKey key(HKEY_CURRENT_USER, SettingsKeyPath, TRUE, TRUE);
  Text folder = key.ReadString(SkinFolderName, DefaultSkinFolder);
  Text type = key.ReadString(FileTypeName, DefaultFileType);

  const int cx = GetSystemMetrics(SM_CXSCREEN);
  const int cy = GetSystemMetrics(SM_CYSCREEN);
  Text name = Text(BaseName(cx, cy)) + u"." + type;
  return folder + u"\\" + name;
}

SkinLoad LoadSkin(Skin& skin) {
  Text path = SkinFilePath();

  // What the user is told, and whether the fallback starts, is the caller's to
  // decide; the display font stays as it was.
  if (!skin.LoadSkinImage(path)) {
    skin.ReleaseImage();
    return SkinLoad{false, path};
  }

  // Must follow the load, since the font height comes from the 'e' rectangle of the new key map.
  skin.SetDisplayFontFromKeyMap();
  return SkinLoad{true, path};
}

void StartDefaultApp() {
  Text app;
  {
    RegistryKey key(HKEY_CURRENT_USER, DefaultAppKeyPath, TRUE, TRUE);
    app = key.ReadString(DefaultAppName, DefaultDefaultApp);
  }
  Text command = u"\\Windows\\" + app;
  CreateProcessW(command.c_str(), nullptr, nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
                 nullptr, nullptr, nullptr);
}
