// Copy and Paste of the Edit menu. Copy puts the display text, with the locale's
// separator, on the clipboard; Paste replays the clipboard's text as key presses
// until the first character that is no key, so "12.5*2=" gives 25 and "3 4" types 3.
#pragma once

#include "engine/Text.h"
#include "platform/Types.h"

bool PasteKeySet(char16_t character);
void CopyDisplay(HWND window);
void PasteText(HWND window);
void UpdatePasteItem(HMENU menu);

// The clipboard's Unicode text (empty when it holds none), and putting a text there
// in place of what it held; false when the clipboard could not be opened or set.
Text ReadClipboardText(HWND window);
bool PutClipboardText(HWND window, const Text& text);
