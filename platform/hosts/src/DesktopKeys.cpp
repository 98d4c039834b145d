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

}  // namespace

const KeyBinding* FindBinding(const SDL_Keysym& key) {
  if (key.mod & BlockingMods) return nullptr;
  KeyMods held = (key.mod & KMOD_CTRL)    ? KeyMods::Control
                 : (key.mod & KMOD_SHIFT) ? KeyMods::Shift
                                          : KeyMods::Plain;
  for (const KeyBinding& row : KeyTable) {
    bool mods = row.mods == held || (row.mods == KeyMods::Plain && held == KeyMods::Shift);
    if (mods && key.sym >= row.first && key.sym <= row.last) return &row;
  }
  return nullptr;
}
