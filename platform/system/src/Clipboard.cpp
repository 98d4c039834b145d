// The clipboard over the host's text clipboard. One open at a time; the block given
// to SetClipboardData is the clipboard's from then on (freed when the clipboard is
// emptied, set again or the device stops), and each block GetClipboardData hands out
// lives until CloseClipboard. Local blocks remember their size, so a text without its
// terminating zero is never read past its end.
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/Clipboard.h"
#include "platform/core/src/Host.h"
#include "platform/system/src/SystemParts.h"

namespace {

struct ClipboardState {
  std::unordered_map<void*, size_t> blocks;
  bool open = false;
  HLOCAL owned = nullptr;
  std::vector<HLOCAL> handedOut;
  const std::u16string* standIn = nullptr;
};

ClipboardState& State() {
  static ClipboardState state;
  return state;
}

void FreeBlock(HLOCAL block) {
  if (block && State().blocks.erase(block)) std::free(block);
}

}  // namespace

HLOCAL LocalAlloc(UINT flags, size_t bytes) {
  void* block =
      (flags & LMEM_ZEROINIT) ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
  if (!block) return nullptr;
  State().blocks[block] = bytes;
  return block;
}

HLOCAL LocalFree(HLOCAL block) {
  if (!block) return nullptr;
  ClipboardState& s = State();
  if (!s.blocks.count(block) || block == s.owned) return block;
  FreeBlock(block);
  return nullptr;
}

BOOL OpenClipboard(HWND) {
  ClipboardState& s = State();
  if (s.open) return FALSE;
  s.open = true;
  return TRUE;
}

BOOL EmptyClipboard() {
  ClipboardState& s = State();
  if (!s.open) return FALSE;
  FreeBlock(s.owned);
  s.owned = nullptr;
  CurrentHost().SetClipboardText(std::u16string());
  return TRUE;
}

HLOCAL SetClipboardData(UINT format, HLOCAL block) {
  ClipboardState& s = State();
  auto it = s.blocks.find(block);
  if (!s.open || format != CF_UNICODETEXT || it == s.blocks.end()) return nullptr;
  const char16_t* units = static_cast<const char16_t*>(block);
  size_t limit = it->second / sizeof(char16_t), length = 0;
  while (length < limit && units[length]) ++length;
  if (!CurrentHost().SetClipboardText(std::u16string(units, length))) return nullptr;
  if (s.owned != block) FreeBlock(s.owned);
  s.owned = block;
  return block;
}

HLOCAL GetClipboardData(UINT format) {
  ClipboardState& s = State();
  std::u16string text;
  if (!s.open || format != CF_UNICODETEXT) return nullptr;
  if (s.standIn)
    text = *s.standIn;
  else if (!CurrentHost().GetClipboardText(text))
    return nullptr;
  HLOCAL block = LocalAlloc(LMEM_FIXED, (text.size() + 1) * sizeof(char16_t));
  if (!block) return nullptr;
  std::memcpy(block, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  s.handedOut.push_back(block);
  return block;
}

BOOL CloseClipboard() {
  ClipboardState& s = State();
  if (!s.open) return FALSE;
  for (HLOCAL block : s.handedOut) FreeBlock(block);
  s.handedOut.clear();
  s.open = false;
  return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  if (format != CF_UNICODETEXT) return FALSE;
  const std::u16string* standIn = State().standIn;
  return (standIn ? !standIn->empty() : CurrentHost().HasClipboardText()) ? TRUE : FALSE;
}

void ClipboardSetStandIn(const std::u16string* text) { State().standIn = text; }

void ResetClipboard() {
  ClipboardState& s = State();
  for (auto& [block, size] : s.blocks) std::free(block);
  s = ClipboardState{};
}
