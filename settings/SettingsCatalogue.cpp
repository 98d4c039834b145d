/*
 * Finds a setting's table entry by name, folding only ASCII letters when comparing.
 */
#include "settings/SettingsCatalogue.h"

namespace {

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

bool SameName(const char16_t* a, const char16_t* b) {
  for (; *a && *b; ++a, ++b)
    if (Lower(*a) != Lower(*b)) return false;
  // Both names must end together: Cur against Cu compares r with NUL, false.
  return *a == *b;
}

}  // namespace

const SettingEntry* FindSetting(const char16_t* name) {
  if (!name) return nullptr;
  for (const SettingEntry& entry : SettingsCatalogue)
    if (SameName(entry.name, name)) return &entry;
  return nullptr;
}
