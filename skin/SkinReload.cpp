#include "skin/Skin.h"

namespace {

bool HasRect(const RECT& r) { return r.left != 0 || r.top != 0 || r.right != 0 || r.bottom != 0; }

// A picture that decodes may still be no face: a re-saved file whose palette moved
// has key map colours that name nothing, and taking it would leave no key working.
ReloadOutcome JudgeKeyMap(const RECT (&rects)[KeyCount]) {
  const int display = ColorEntryOf('e');
  if (!HasRect(rects[display])) return ReloadOutcome::NoDisplay;
  for (int i = 0; i < KeyCount; ++i)
    if (i != display && HasRect(rects[i])) return ReloadOutcome::Reloaded;
  return ReloadOutcome::NoKeys;
}

}  // namespace

ReloadOutcome ReloadSkin(Skin& skin, const Text& path) {
  ImageFileStamp stamp;
  DecodedSkin fresh;
  // An image too narrow for three panels has no face to show: keep the old one.
  if (!DecodeSkinFile(path, fresh, stamp) || !fresh.faces.HasPixels() || fresh.faces.height <= 0)
    return ReloadOutcome::Unreadable;
  KeyCodeMap keys = ReadKeyMap(fresh.keyMap);
  RECT rects[KeyCount];
  FindKeyRects(keys, rects);
  if (ReloadOutcome judged = JudgeKeyMap(rects); judged != ReloadOutcome::Reloaded) return judged;

  skin.TakeImage(fresh.faces, keys, stamp, rects);
  skin.SetDisplayFontFromKeyMap();
  return ReloadOutcome::Reloaded;
}
