/*
 * Folds one UTF-16 unit at a time by a fixed offset, so a folded name keeps its length and
 * SameName can turn down unequal sizes first.
 */
#include "platform/core/src/NameFold.h"

#include <algorithm>

char16_t FoldNameUnit(char16_t c) {
  if (c >= u'A' && c <= u'Z') return char16_t(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char16_t(c + 32);
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return char16_t(c + 32);
  if (c >= 0x410 && c <= 0x42F) return char16_t(c + 32);
  // These capitals lie 80 below their small letters, not 32: 0x401 becomes 0x451.
  if (c >= 0x400 && c <= 0x40F) return char16_t(c + 80);
  return c;
}

std::u16string FoldName(std::u16string_view name) {
  std::u16string out(name);
  for (char16_t& c : out) c = FoldNameUnit(c);
  return out;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return FoldNameUnit(x) == FoldNameUnit(y); });
}
