#include "skin/Skin.h"

bool ReloadSkin(Skin& skin, FaceBackgroundHandles& face, const Text& path) {
  ImageFileStamp stamp;
  SkinBitmap fresh;
  // An image too narrow for three panels has no face to show: keep the old one.
  if (!DecodeSkinFile(path, fresh, stamp) || !fresh.HasPixels() || fresh.width / 3 <= 0 ||
      fresh.height <= 0)
    return false;

  skin.TakeImage(fresh, stamp);
  RebuildFaceBackground(skin, face);
  skin.SetDisplayFontFromKeyMap();
  return true;
}
