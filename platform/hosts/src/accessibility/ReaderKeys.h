// The keyboard while a screen reader listens: each key goes to the reader's registry
// first, as X keysyms and names with the X modifier mask, and a key it takes is not
// typed. A key that types text is told with the text it typed (which SDL gives after
// the key), so that "+" typed as Shift+= reads as plus. The hardware codes are the X
// display's (readers bind their commands to them); there are none on Wayland.
#pragma once

#include <SDL.h>

#include "platform/hosts/src/accessibility/AtSpiBridge.h"

class ReaderKeys {
 public:
  explicit ReaderKeys(AtSpiBridge& bridge) : bridge_(bridge) {}

  // Key releases are read only while a reader listens: it follows its modifiers by them.
  void FollowReader();
  // True when the reader takes the key's press (or, for a key that types, the text
  // that follows it): it is then not typed. xDisplay is null off X.
  bool TakesPress(const SDL_KeyboardEvent& key, void* xDisplay);
  bool TakesText(const SDL_TextInputEvent& text, void* xDisplay);
  void Released(const SDL_KeyboardEvent& key, void* xDisplay);

 private:
  AtSpiBridge& bridge_;
  bool textForReader_ = false;  // the key just pressed goes to the reader with its text
};
