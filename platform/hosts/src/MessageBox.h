// The desktop's message box: SDL's, with the icon the type asks for, over the
// device's window while it is shown; standard error when no box can be shown.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/Types.h"

// Modal; owner may be null.
void ShowSdlMessageBox(const std::u16string& text, const std::u16string& caption, UINT type,
                       SDL_Window* owner);
