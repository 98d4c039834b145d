// SDL's keys as a screen reader's registry wants them: X keysyms and names, the X
// modifier mask. A key that types text is told with the text it typed (which SDL
// gives after the key), so that "+" typed as Shift+= reads as plus.
#pragma once

#include <SDL.h>

#include "platform/host/AtSpiBridge.h"

// Whether the key types text: it is then told with its text (ReaderTextKey).
bool KeyTypesText(const SDL_Keysym& key);
// The hardware codes are the X display's (readers bind their commands to them); null
// when there is none, as on Wayland.
// A key that types no text, pressed or released; false for one the registry has no
// name for.
bool ReaderKeyOf(const SDL_KeyboardEvent& key, void* xDisplay, AtSpiKey* out);
// The press of a key that typed this text (UTF-8).
AtSpiKey ReaderTextKey(const char* text, Uint16 mods, Uint32 timeMs, void* xDisplay);
