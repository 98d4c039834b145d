/*
 * Looks up what a key does in the desktop window, and translates between SDL keycodes and X
 * keysyms. The lookups are linear scans of two constant tables, so the order of rows decides where
 * they overlap, and a returned pointer stays valid for the life of the program. FindBinding weighs
 * modifiers and key against the binding table; NamedKeyOf and KeycodeOfKeysym search the named
 * keys from opposite sides, by keycode and by keysym. No state is kept between calls.
 */
#include "platform/hosts/src/DesktopKeys.h"

namespace {

// The first row that matches a key wins.
constexpr KeyBinding KeyTable[] = {
    {SDLK_c, SDLK_c, KeyMods::Control, KeyAction::Copy, 0},
    {SDLK_INSERT, SDLK_INSERT, KeyMods::Control, KeyAction::Copy, 0},
    {SDLK_v, SDLK_v, KeyMods::Control, KeyAction::Paste, 0},
    {SDLK_INSERT, SDLK_INSERT, KeyMods::Shift, KeyAction::Paste, 0},
    {SDLK_a, SDLK_z, KeyMods::Control, KeyAction::Accelerator, 'A'},
    {SDLK_0, SDLK_9, KeyMods::Control, KeyAction::Accelerator, '0'},
    {SDLK_RETURN, SDLK_RETURN, KeyMods::Plain, KeyAction::Character, u'\r'},
    {SDLK_KP_ENTER, SDLK_KP_ENTER, KeyMods::Plain, KeyAction::Character, u'\r'},
    {SDLK_BACKSPACE, SDLK_BACKSPACE, KeyMods::Plain, KeyAction::Character, u'\b'},
    {SDLK_ESCAPE, SDLK_ESCAPE, KeyMods::Plain, KeyAction::ClearOrCloseMenu, u'c'},
    {SDLK_F10, SDLK_F10, KeyMods::Plain, KeyAction::OpenMenu, 0},
    {SDLK_DOWN, SDLK_DOWN, KeyMods::Plain, KeyAction::Key, VK_DOWN},
    {SDLK_UP, SDLK_UP, KeyMods::Plain, KeyAction::Key, VK_UP},
    {SDLK_HOME, SDLK_HOME, KeyMods::Plain, KeyAction::Key, VK_HOME},
    {SDLK_END, SDLK_END, KeyMods::Plain, KeyAction::Key, VK_END},
    {SDLK_F11, SDLK_F11, KeyMods::Plain, KeyAction::Rotate, 0},
    {SDLK_F2, SDLK_F2, KeyMods::Plain, KeyAction::Outline, 0},
};

// The keys that type no character, with their X keysyms (a reader's commands use them).
constexpr NamedKey NamedKeys[] = {
    {SDLK_RETURN, 0xff0d, "Return"},
    {SDLK_KP_ENTER, 0xff8d, "KP_Enter"},
    {SDLK_BACKSPACE, 0xff08, "BackSpace"},
    {SDLK_TAB, 0xff09, "Tab"},
    {SDLK_ESCAPE, 0xff1b, "Escape"},
    {SDLK_DELETE, 0xffff, "Delete"},
    {SDLK_INSERT, 0xff63, "Insert"},
    {SDLK_HOME, 0xff50, "Home"},
    {SDLK_LEFT, 0xff51, "Left"},
    {SDLK_UP, 0xff52, "Up"},
    {SDLK_RIGHT, 0xff53, "Right"},
    {SDLK_DOWN, 0xff54, "Down"},
    {SDLK_PAGEUP, 0xff55, "Page_Up"},
    {SDLK_PAGEDOWN, 0xff56, "Page_Down"},
    {SDLK_END, 0xff57, "End"},
    {SDLK_MENU, 0xff67, "Menu"},
    {SDLK_F1, 0xffbe, "F1"},
    {SDLK_F2, 0xffbf, "F2"},
    {SDLK_F3, 0xffc0, "F3"},
    {SDLK_F4, 0xffc1, "F4"},
    {SDLK_F5, 0xffc2, "F5"},
    {SDLK_F6, 0xffc3, "F6"},
    {SDLK_F7, 0xffc4, "F7"},
    {SDLK_F8, 0xffc5, "F8"},
    {SDLK_F9, 0xffc6, "F9"},
    {SDLK_F10, 0xffc7, "F10"},
    {SDLK_F11, 0xffc8, "F11"},
    {SDLK_F12, 0xffc9, "F12"},
    {SDLK_LSHIFT, 0xffe1, "Shift_L"},
    {SDLK_RSHIFT, 0xffe2, "Shift_R"},
    {SDLK_LCTRL, 0xffe3, "Control_L"},
    {SDLK_RCTRL, 0xffe4, "Control_R"},
    {SDLK_CAPSLOCK, 0xffe5, "Caps_Lock"},
    {SDLK_LALT, 0xffe9, "Alt_L"},
    {SDLK_RALT, 0xffea, "Alt_R"},
    {SDLK_LGUI, 0xffeb, "Super_L"},
    {SDLK_RGUI, 0xffec, "Super_R"},
    {SDLK_NUMLOCKCLEAR, 0xff7f, "Num_Lock"},
    {SDLK_KP_0, 0xff9e, "KP_Insert"},
    {SDLK_KP_1, 0xff9c, "KP_End"},
    {SDLK_KP_2, 0xff99, "KP_Down"},
    {SDLK_KP_3, 0xff9b, "KP_Next"},
    {SDLK_KP_4, 0xff96, "KP_Left"},
    {SDLK_KP_5, 0xff9d, "KP_Begin"},
    {SDLK_KP_6, 0xff98, "KP_Right"},
    {SDLK_KP_7, 0xff95, "KP_Home"},
    {SDLK_KP_8, 0xff97, "KP_Up"},
    {SDLK_KP_9, 0xff9a, "KP_Prior"},
    {SDLK_KP_PERIOD, 0xff9f, "KP_Delete"},
    {SDLK_KP_PLUS, 0xffab, "KP_Add"},
    {SDLK_KP_MINUS, 0xffad, "KP_Subtract"},
    {SDLK_KP_MULTIPLY, 0xffaa, "KP_Multiply"},
    {SDLK_KP_DIVIDE, 0xffaf, "KP_Divide"},
};

}  // namespace

// Reduces the modifiers to one KeyMods value, then takes the first row that fits it and the key.
// Ctrl+C stops at the Copy row before it reaches the a to z accelerators, so those ranges must
// stay below the single keys they contain.
const KeyBinding* FindBinding(const SDL_Keysym& key) {
  if (key.mod & BlockingMods) return nullptr;
  // Control outranks Shift: Ctrl+Shift+V is looked up as Ctrl+V and pastes.
  KeyMods held = (key.mod & KMOD_CTRL)    ? KeyMods::Control
                 : (key.mod & KMOD_SHIFT) ? KeyMods::Shift
                                          : KeyMods::Plain;
  for (const KeyBinding& row : KeyTable) {
    // Shift passes for Plain but Control does not: Shift+F10 opens the menu, Ctrl+F10 finds no
    // row.
    bool mods = row.mods == held || (row.mods == KeyMods::Plain && held == KeyMods::Shift);
    // A range yields its shared row: for Ctrl+D that is the row with first SDLK_a and value 'A',
    // and the offset 3 is still key.sym - first.
    if (mods && key.sym >= row.first && key.sym <= row.last) return &row;
  }
  return nullptr;
}

const NamedKey* NamedKeyOf(SDL_Keycode key) {
  for (const NamedKey& named : NamedKeys)
    if (named.key == key) return &named;
  return nullptr;
}

// Names are tried first because some named keys also type: keysym 0xffab with '+' gives
// SDLK_KP_PLUS, not the code of '+'.
SDL_Keycode KeycodeOfKeysym(uint32_t keysym, char32_t character) {
  for (const NamedKey& named : NamedKeys)
    if (named.keysym == keysym) return named.key;
  // SDL names letter keys by their lower case: 'Q' (0x51) becomes 'q' (0x71). Capitals outside
  // ASCII are not folded.
  if (character >= 'A' && character <= 'Z') return SDL_Keycode(character - 'A' + 'a');
  // Control characters, DEL and the 0 of a key that types nothing end as SDLK_UNKNOWN.
  return character >= 0x20 && character != 0x7F ? SDL_Keycode(character) : SDLK_UNKNOWN;
}
