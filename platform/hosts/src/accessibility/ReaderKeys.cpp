#include "platform/hosts/src/accessibility/ReaderKeys.h"

#include <string>

#include "platform/hosts/src/DesktopKeys.h"
#include "platform/hosts/src/x11/X11ErrorFilter.h"
#include "platform/Utf8.h"

namespace {

// X's modifier mask: Shift, Lock, Control, Mod1 (Alt), Mod2 (Num Lock), Mod4 (Super).
uint16_t XModifiers(Uint16 mods) {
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
  return character < 0x100 ? uint32_t(character) : 0x01000000u | uint32_t(character);
}

// Whether the key types text: it is then told with its text (ReaderTextKey).
bool KeyTypesText(const SDL_Keysym& key) {
  const bool printable = key.sym >= 0x20 && key.sym < 0x7F;
  return printable && !(key.mod & (KMOD_CTRL | KMOD_LALT | KMOD_GUI));
}

// A key that types no text, pressed or released; false for one the registry has no
// name for.
bool ReaderKeyOf(const SDL_KeyboardEvent& key, void* xDisplay, AtSpiKey* out) {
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
  const NamedKey* named = NamedKeyOf(key.keysym.sym);
  if (!named) return false;
  told.keysym = named->keysym;
  told.text = named->name;
  told.keycode = uint16_t(X11KeycodeOf(xDisplay, told.keysym));
  *out = told;
  return true;
}

// The press of a key that typed this text (UTF-8).
AtSpiKey ReaderTextKey(const char* text, Uint16 mods, Uint32 timeMs, void* xDisplay) {
  AtSpiKey told;
  told.text = text;
  const std::u16string units = FromUtf8(text);
  char32_t first = units.empty() ? 0 : units[0];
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

void ReaderKeys::FollowReader() {
  const int wanted = bridge_.Joined() ? SDL_ENABLE : SDL_IGNORE;
  if (SDL_EventState(SDL_KEYUP, SDL_QUERY) != wanted) SDL_EventState(SDL_KEYUP, wanted);
}

bool ReaderKeys::TakesPress(const SDL_KeyboardEvent& key, void* xDisplay) {
  textForReader_ = false;
  if (!bridge_.Joined()) return false;
  if (KeyTypesText(key.keysym)) {
    textForReader_ = true;
    return false;
  }
  AtSpiKey told;
  return ReaderKeyOf(key, xDisplay, &told) && bridge_.KeyTaken(told);
}

bool ReaderKeys::TakesText(const SDL_TextInputEvent& text, void* xDisplay) {
  if (!textForReader_) return false;
  textForReader_ = false;
  return bridge_.KeyTaken(ReaderTextKey(text.text, SDL_GetModState(), text.timestamp, xDisplay));
}

void ReaderKeys::Released(const SDL_KeyboardEvent& key, void* xDisplay) {
  if (AtSpiKey told; ReaderKeyOf(key, xDisplay, &told)) bridge_.KeyTaken(told);
}
