// Names on the device compare without regard to case: the components of a device
// path, registry keys and value names, window classes, a watched file's name, the
// letter that picks a menu item. One rule for all: ASCII, Latin-1, Greek and
// Cyrillic capitals fold to small letters. The device folds more scripts; names in
// programs are ASCII.
#pragma once

#include <string>
#include <string_view>

char16_t FoldNameUnit(char16_t c);
std::u16string FoldName(std::u16string_view name);
bool SameName(std::u16string_view a, std::u16string_view b);
