#include "shell/ClipboardCommands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/CalcEngine.h"
#include "platform/Clipboard.h"
#include "platform/Resources.h"
#include "resources/ResourceIds.h"
#include "shell/Globals.h"
#include "shell/KeyInput.h"

namespace {

using resources::CommandPaste;
constexpr std::u16string_view PastedKeys = u"%*+,-./0123456789=CEILMPQRSXceilmpqrsx";
// No calculation takes more than a few hundred keys, and each pasted key is painted
// and saved: a clipboard of megabytes would hold the window for most of an hour.
constexpr size_t MaxPasteUnits = 4096;

// The first MaxPasteUnits units of the clipboard's text; *unread, how many followed.
Text ReadPasteText(HWND window, size_t* unread) {
  OpenClipboard(window);
  Text text;
  *unread = 0;
  if (auto* data = static_cast<const char16_t*>(GetClipboardData(CF_UNICODETEXT))) {
    size_t length = std::char_traits<char16_t>::length(data);
    text.assign(data, std::min(length, MaxPasteUnits));
    *unread = length - text.size();
  }
  CloseClipboard();
  return text;
}

}  // namespace

Text ReadClipboardText(HWND window) {
  OpenClipboard(window);
  Text text;
  if (auto* data = static_cast<const char16_t*>(GetClipboardData(CF_UNICODETEXT))) {
    text = data;
  }
  CloseClipboard();
  return text;
}

bool PutClipboardText(HWND window, const Text& text) {
  if (!OpenClipboard(window)) return false;
  EmptyClipboard();
  size_t bytes = (text.size() + 1) * sizeof(char16_t);
  // When no block can be had the clipboard is left empty rather than half-set.
  bool put = false;
  if (HLOCAL block = LocalAlloc(LMEM_FIXED, bytes)) {
    std::memcpy(block, text.c_str(), bytes);
    put = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
  }
  CloseClipboard();
  return put;
}

bool PasteKeySet(char16_t character) {
  return PastedKeys.find(character) != std::u16string_view::npos;
}

void CopyDisplay(HWND window) { PutClipboardText(window, Engine.PrepareDisplayText()); }

void PasteText(HWND window) {
  size_t unread = 0;
  Text text = ReadPasteText(window, &unread);
  if (unread)
    std::fprintf(stderr,
                 "vexocalc: only the first %zu characters of the clipboard are pasted; %zu were "
                 "not read\n",
                 MaxPasteUnits, unread);
  for (char16_t character : text) {
    if (!PasteKeySet(character)) break;
    PressKey(window, 0, 0, KeyCode(character));
    ReleaseKey(window);
  }
  Engine.EndEntry();
  RepaintDisplay(window);
}

void UpdatePasteItem(HMENU menu) {
  UINT state = IsClipboardFormatAvailable(CF_UNICODETEXT) ? MF_ENABLED : MF_GRAYED;
  EnableMenuItem(menu, CommandPaste, MF_BYCOMMAND | state);
}
