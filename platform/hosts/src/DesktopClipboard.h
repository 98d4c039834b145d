// The desktop's clipboard and, as X programs have it, its primary selection, through
// SDL's video (which must be up). Texts are UTF-16 here and UTF-8 on the desktop.
#pragma once

#include <string>

// False when the clipboard holds no text.
bool ReadDesktopClipboard(std::u16string& text);
// Offered for a middle click too, as X programs do; not every display has it.
bool WriteDesktopClipboard(const std::u16string& text);
// The primary selection now (empty when there is none).
std::u16string DesktopPrimarySelection();
