/*
 * Routes copied and pasted text to one of three backends, chosen anew on each call: the X11
 * selections while open, else the Wayland window if one was given, else SDL. Both reads share
 * ReadSelection; Write repeats the same order itself.
 */
#include "platform/hosts/src/DesktopClipboard.h"

#include <SDL.h>

#include <utility>

#include "platform/hosts/src/wayland/WaylandWindow.h"
#include "platform/Utf8.h"

void DesktopClipboard::UseX11(void* display, X11Selection::Pump waiting) {
  // If Open fails the pump is not kept, and calls go on to the next backend.
  if (x11_.Open(display)) waiting_ = std::move(waiting);
}

bool DesktopClipboard::Read(std::u16string& text) {
  std::optional<std::string> utf8 = ReadSelection(X11Selection::Which::Clipboard);
  // An empty clipboard counts as no text, and the caller's string stays untouched.
  if (!utf8 || utf8->empty()) return false;
  text = FromUtf8(*utf8);
  return true;
}

bool DesktopClipboard::Write(const std::u16string& text) {
  std::string utf8 = ToUtf8(text);
  if (x11_.IsOpen()) {
    // Copying an empty text empties the clipboard but leaves the primary selection alone.
    if (!utf8.empty()) x11_.Offer(X11Selection::Which::Primary, utf8);
    x11_.Offer(X11Selection::Which::Clipboard, utf8);
    return true;
  }
  if (wayland_) {
    if (!utf8.empty()) wayland_->Offer(WaylandSelection::Kind::Primary, utf8);
    return wayland_->Offer(WaylandSelection::Kind::Clipboard, utf8);
  }
  if (!utf8.empty()) SDL_SetPrimarySelectionText(utf8.c_str());
  // Only the clipboard's result counts; a failed primary selection is ignored.
  return SDL_SetClipboardText(utf8.c_str()) == 0;
}

std::u16string DesktopClipboard::Primary() {
  std::optional<std::string> utf8 = ReadSelection(X11Selection::Which::Primary);
  return utf8 ? FromUtf8(*utf8) : std::u16string();
}

// The frame is not shown again meanwhile, as the runtime's screen may be gone.
void DesktopClipboard::Close() {
  x11_.Close([] { SDL_PumpEvents(); });
  waiting_ = nullptr;
  // The window is only borrowed: the host destroys it after this call.
  wayland_ = nullptr;
}

std::optional<std::string> DesktopClipboard::ReadSelection(X11Selection::Which which) {
  if (x11_.IsOpen()) return x11_.Read(which, waiting_);
  const bool clipboard = which == X11Selection::Which::Clipboard;
  if (wayland_)
    return wayland_->Read(clipboard ? WaylandSelection::Kind::Clipboard
                                    : WaylandSelection::Kind::Primary);
  if (!(clipboard ? SDL_HasClipboardText() : SDL_HasPrimarySelectionText())) return std::nullopt;
  char* utf8 = clipboard ? SDL_GetClipboardText() : SDL_GetPrimarySelectionText();
  if (!utf8) return std::nullopt;
  std::string text = utf8;
  // SDL allocated this buffer, so SDL must free it, once copied.
  SDL_free(utf8);
  return text;
}
