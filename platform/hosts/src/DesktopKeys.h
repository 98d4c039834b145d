// The keys of the desktop window itself, as one table: what a key does before the
// device sees it (the desktop's Copy and Paste keys, the menu, the turn, the key
// outlines), and the characters it types.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/Types.h"

enum class KeyAction {
  Accelerator,  // WM_KEYDOWN with Ctrl for the program's accelerators
  Character,    // a WM_CHAR of its own
  Key,          // a plain WM_KEYDOWN: an open menu moves its highlight by it
  Copy,         // the program's copy command, run through its menu so that its rules hold
  Paste,        // the program's paste command, likewise
  OpenMenu,     // the program's menu-bar button
  ClearOrCloseMenu,
  Rotate,
  Outline,
};

enum class KeyMods { Plain, Shift, Control };  // Plain also takes Shift

struct KeyBinding {
  SDL_Keycode first, last;
  KeyMods mods;
  KeyAction action;
  WORD value;  // the character or, for a range, the first letter
};

// Modifiers under which no key types and no row matches; AltGr (right Alt) is
// not among them.
inline constexpr Uint16 BlockingMods = KMOD_LALT | KMOD_GUI;

// The first row of the table that matches a key, or null.
const KeyBinding* FindBinding(const SDL_Keysym& key);

// A key that types no character, with its X keysym and its name there.
struct NamedKey {
  SDL_Keycode key;
  uint32_t keysym;
  const char* name;
};
const NamedKey* NamedKeyOf(SDL_Keycode key);  // null for a key without a name

// SDL's code for a key whose first level is the X keysym (xkbcommon's keysyms are X's)
// and types character there (0 for none): a named key's code, the character's own,
// lower case, or SDLK_UNKNOWN.
SDL_Keycode KeycodeOfKeysym(uint32_t keysym, char32_t character);
