/*
 * Tells a screen reader about key presses and releases through the bridge, and reports back
 * whether the reader took them. A press goes one of two ways: a key that types no text is told at
 * once by TakesPress, while one that types is only remembered in textForReader_ and told by
 * TakesText when SDL delivers its text. TakesPress therefore has to see a press before TakesText
 * sees the text that follows. Releases go out through Released, and FollowReader switches SDL's
 * key-up events on only while the bridge is joined.
 */
#include "platform/hosts/src/ReaderKeys.h"

#include <string>

#include "platform/hosts/src/X11ErrorFilter.h"
#include "platform/Utf8.h"

namespace {

struct NamedKey {
  SDL_Keycode key;
  uint32_t keysym;
  const char* name;
};

// The keys a reader's commands use, with their X keysyms.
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

// X's modifier mask: Shift, Lock, Control, Mod1 (Alt), Mod2 (Num Lock), Mod4 (Super).
uint16_t XModifiers(Uint16 mods) {
  // Left and right keys fold into one bit, and right Alt counts as Mod1 too. Ctrl+Shift gives 4 |
  // 1 = 5.
  uint16_t mask = 0;
  if (mods & KMOD_SHIFT) mask |= 1;
  if (mods & KMOD_CAPS) mask |= 2;
  if (mods & KMOD_CTRL) mask |= 4;
  if (mods & KMOD_ALT) mask |= 8;
  if (mods & KMOD_NUM) mask |= 16;
  if (mods & KMOD_GUI) mask |= 64;
  return mask;
}

// Latin-1 keysyms are the characters themselves; the rest of Unicode is offset.
uint32_t KeysymOf(char32_t character) {
  // U+00E9 stays 0xE9; the euro sign U+20AC becomes 0x010020AC.
  return character < 0x100 ? uint32_t(character) : 0x01000000u | uint32_t(character);
}

// Whether the key types text: it is then told with its text (ReaderTextKey).
bool KeyTypesText(const SDL_Keysym& key) {
  const bool printable = key.sym >= 0x20 && key.sym < 0x7F;
  // Right Alt is left out of the test, because AltGr combinations still type characters.
  return printable && !(key.mod & (KMOD_CTRL | KMOD_LALT | KMOD_GUI));
}

// A key that types no text, pressed or released; false for one the registry has no
// name for.
bool ReaderKeyOf(const SDL_KeyboardEvent& key, void* xDisplay, AtSpiKey* out) {
  // Fills a local key and copies it to *out only on success, so *out is untouched when the result
  // is false. The isText mark is set only by ReaderTextKey.
  AtSpiKey told;
  told.pressed = key.type == SDL_KEYDOWN;
  told.modifiers = XModifiers(key.keysym.mod);
  told.timeMs = key.timestamp;
  if (key.keysym.sym >= 0x20 && key.keysym.sym < 0x7F) {
    // A character key with Ctrl or Alt, or its release: named by its character.
    told.keysym = uint32_t(key.keysym.sym);
    told.text = std::string(1, char(key.keysym.sym));
    told.keycode = uint16_t(X11KeycodeOf(xDisplay, told.keysym));
    *out = told;
    return true;
  }
  // Keys outside printable ASCII are told by their X name in place of a character, such as
  // "Page_Up".
  for (const NamedKey& named : NamedKeys)
    if (named.key == key.keysym.sym) {
      told.keysym = named.keysym;
      told.text = named.name;
      told.keycode = uint16_t(X11KeycodeOf(xDisplay, told.keysym));
      *out = told;
      return true;
    }
  return false;
}

// The press of a key that typed this text (UTF-8).
AtSpiKey ReaderTextKey(const char* text, Uint16 mods, Uint32 timeMs, void* xDisplay) {
  AtSpiKey told;
  told.text = text;
  const std::u16string units = FromUtf8(text);
  // The keysym comes from the first character alone, though the whole text is sent; empty text
  // gives keysym 0.
  char32_t first = units.empty() ? 0 : units[0];
  // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  if (units.size() > 1 && first >= 0xD800 && first < 0xDC00)
    first = 0x10000 + ((first - 0xD800) << 10) + (units[1] - 0xDC00);
  told.keysym = KeysymOf(first);
  told.keycode = uint16_t(X11KeycodeOf(xDisplay, told.keysym));
  told.modifiers = XModifiers(mods);
  told.timeMs = timeMs;
  told.isText = true;
  return told;
}

}  // namespace

// Has to run again after the bridge joins or leaves, as the event state does not follow by itself.
// It is set only when it differs from what is wanted.
void ReaderKeys::FollowReader() {
  const int wanted = bridge_.Joined() ? SDL_ENABLE : SDL_IGNORE;
  if (SDL_EventState(SDL_KEYUP, SDL_QUERY) != wanted) SDL_EventState(SDL_KEYUP, wanted);
}

bool ReaderKeys::TakesPress(const SDL_KeyboardEvent& key, void* xDisplay) {
  // Cleared on every press, so that a press which produced no text cannot lay claim to the text of
  // a later one.
  textForReader_ = false;
  if (!bridge_.Joined()) return false;
  if (KeyTypesText(key.keysym)) {
    textForReader_ = true;
    // The press is not held back here: the reader's answer is asked for with the text, in
    // TakesText.
    return false;
  }
  AtSpiKey told;
  // A key without a name is never sent to the bridge and counts as not taken.
  return ReaderKeyOf(key, xDisplay, &told) && bridge_.KeyTaken(told);
}

bool ReaderKeys::TakesText(const SDL_TextInputEvent& text, void* xDisplay) {
  if (!textForReader_) return false;
  // One press tells one text event; a second one before the next press is not told.
  textForReader_ = false;
  // SDL's text event carries no modifiers, so the current keyboard state supplies them.
  return bridge_.KeyTaken(ReaderTextKey(text.text, SDL_GetModState(), text.timestamp, xDisplay));
}

// The reader's answer is dropped, so a release is told but never withheld. Joined is not checked
// here; FollowReader keeps key-up events off while there is no reader.
void ReaderKeys::Released(const SDL_KeyboardEvent& key, void* xDisplay) {
  if (AtSpiKey told; ReaderKeyOf(key, xDisplay, &told)) bridge_.KeyTaken(told);
}
