#include "platform/hosts/src/DesktopClipboard.h"

#include <SDL.h>

#include "platform/Utf8.h"

bool ReadDesktopClipboard(std::u16string& text) {
  if (!SDL_HasClipboardText()) return false;
  char* utf8 = SDL_GetClipboardText();
  if (!utf8) return false;
  text = FromUtf8(utf8);
  SDL_free(utf8);
  return true;
}

bool WriteDesktopClipboard(const std::u16string& text) {
  std::string utf8 = ToUtf8(text);
  if (!utf8.empty()) SDL_SetPrimarySelectionText(utf8.c_str());
  return SDL_SetClipboardText(utf8.c_str()) == 0;
}

std::u16string DesktopPrimarySelection() {
  std::u16string text;
  if (SDL_HasPrimarySelectionText()) {
    char* utf8 = SDL_GetPrimarySelectionText();
    if (utf8) text = FromUtf8(utf8);
    SDL_free(utf8);
  }
  return text;
}
