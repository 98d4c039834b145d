#include <cstring>

#include "localization/Dictionary.h"
#include "platform/Gdi.h"
#include "platform/Resources.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "resources/ResourceIds.h"
#include "settings/RegistryKey.h"
#include "settings/SettingsCatalogue.h"
#include "skin/Skin.h"

namespace {

constexpr int TitleCapacity = 100;
constexpr int SkinErrorCapacity = 100;
constexpr int VgaSide = 480;

const char16_t* BaseName(int cx, int cy) {
  const bool vga = cx == VgaSide || cy == VgaSide;
  if (cx == cy) return vga ? u"VexoCalc_S_vga" : u"VexoCalc_S";
  if (cx < cy) return vga ? u"VexoCalc_P_vga" : u"VexoCalc_P";
  return vga ? u"VexoCalc_L_vga" : u"VexoCalc_L";
}

// The message's first "%s" becomes the path, taken literally: the text may come
// from the user's dictionary file, so nothing else in it is a directive, and the
// path is never cut short.
Text FormatSkinError(const Text& format, const Text& path) {
  Text message = format;
  size_t at = message.find(u"%s");
  if (at != Text::npos) message.replace(at, 2, path);
  return message;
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

bool LoadSkin(Skin& skin, FaceBackgroundHandles& face, const Dictionary& dictionary,
              HINSTANCE instance) {
  skin.image.Release();
  skin.panelWidth = 0;

  Text path = SkinFilePath();

  char16_t title[TitleCapacity] = {};
  LoadStringW(instance, resources::TitleString, title, TitleCapacity);

  if (!skin.LoadSkinImage(path)) {
    char16_t format[SkinErrorCapacity] = {};
    dictionary.LoadTranslatedString(instance, resources::SkinErrorString, format,
                                    SkinErrorCapacity);
    Text message = FormatSkinError(format, path);
    MessageBoxW(nullptr, message.c_str(), title, MB_OK);
    StartDefaultApp();
    PostQuitMessage(0);
    return false;
  }

  RebuildFaceBackground(skin, face);
  RECT display{};
  skin.KeyRect('e', &display);
  skin.SetDisplayFont(display);
  return true;
}

void RebuildFaceBackground(const Skin& skin, FaceBackgroundHandles& face) {
  if (face.memoryDc) {
    SelectObject(face.memoryDc, face.previous);
    if (face.bitmap) DeleteObject(face.bitmap);
    DeleteDC(face.memoryDc);
    if (face.screenDc) ReleaseDC(nullptr, face.screenDc);
    face = FaceBackgroundHandles{};
  }

  const int p = skin.panelWidth, h = skin.image.height;
  face.screenDc = GetDC(nullptr);
  face.memoryDc = CreateCompatibleDC(face.screenDc);
  face.bitmap = CreateCompatibleBitmap(face.screenDc, p, h);
  if (face.memoryDc && face.bitmap) face.previous = SelectObject(face.memoryDc, face.bitmap);

  if (skin.image.bitmap && face.memoryDc && face.bitmap)
    skin.image.BlitTo(face.memoryDc, 0, 0, 0, 0, p, h);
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
