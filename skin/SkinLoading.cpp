#include "platform/Gdi.h"
#include "platform/System.h"
#include "settings/RegistryKey.h"
#include "settings/SettingsCatalogue.h"
#include "skin/Skin.h"

namespace {

constexpr int VgaSide = 480;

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

SkinLoad LoadSkin(Skin& skin, FaceBackgroundHandles& face) {
  Text path = SkinFilePath();

  // What the user is told, and whether the fallback starts, is the caller's to
  // decide; the face background and the display font stay as they were.
  if (!skin.LoadSkinImage(path)) {
    skin.ReleaseImage();
    return SkinLoad{false, path};
  }

  RebuildFaceBackground(skin, face);
  skin.SetDisplayFontFromKeyMap();
  return SkinLoad{true, path};
}

void RebuildFaceBackground(const Skin& skin, FaceBackgroundHandles& face) {
  if (face.memoryDc) {
    SelectObject(face.memoryDc, face.previous);
    if (face.bitmap) DeleteObject(face.bitmap);
    DeleteDC(face.memoryDc);
    if (face.screenDc) ReleaseDC(nullptr, face.screenDc);
    face = FaceBackgroundHandles{};
  }

  const SkinBitmap& image = skin.Image();
  const int p = skin.PanelWidth(), h = image.height;
  face.screenDc = GetDC(nullptr);
  face.memoryDc = CreateCompatibleDC(face.screenDc);
  face.bitmap = CreateCompatibleBitmap(face.screenDc, p, h);
  if (face.memoryDc && face.bitmap) face.previous = SelectObject(face.memoryDc, face.bitmap);

  if (image.bitmap && face.memoryDc && face.bitmap) image.BlitTo(face.memoryDc, 0, 0, 0, 0, p, h);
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
