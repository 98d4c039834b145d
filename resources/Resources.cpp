/*
 * Holds the resource tables as constant arrays and hands out spans over them, so callers read
 * static data that lives as long as the process. The tables nest by pointer and count: a menu
 * table points to its items, and a pop-up item to items of its own. The icon is the exception,
 * since its pixels are computed from a character grid at each request and returned by value.
 */
#include "resources/Resources.h"

#include <iterator>

namespace resources {

namespace {

// The entry FirstKeyNameString + n names the key at KeyNameCodes[n], so both must keep the same
// order: index 20 is 'b' and gives "Backspace". A code put into the middle of that string shifts
// the id of each name after it.
const StringEntry StringTable[] = {
    {TitleString, u"Calculator"},
    {ClassNameString, u"CALC"},
    {EditString, u"Edit"},
    {DoneString, u"Done "},
    {SkinErrorString, u"Error. Cannot load the skin file:\n%s"},
    {SettingsKeyString, u"\\Software\\Tarnwell\\Vexo Calculator"},
    {ErrorMessageString, u"Error"},
    {BigNumberMessageString, u"Result too large"},
    {UndefinedMessageString, u"Undefined"},
    {BackspaceHintString, u"Backspace"},
    {SetMemoryHintString, u"Set Memory"},
    {FirstKeyNameString + 0, u"Zero"},
    {FirstKeyNameString + 1, u"One"},
    {FirstKeyNameString + 2, u"Two"},
    {FirstKeyNameString + 3, u"Three"},
    {FirstKeyNameString + 4, u"Four"},
    {FirstKeyNameString + 5, u"Five"},
    {FirstKeyNameString + 6, u"Six"},
    {FirstKeyNameString + 7, u"Seven"},
    {FirstKeyNameString + 8, u"Eight"},
    {FirstKeyNameString + 9, u"Nine"},
    {FirstKeyNameString + 10, u"Decimal point"},
    {FirstKeyNameString + 11, u"Plus"},
    {FirstKeyNameString + 12, u"Minus"},
    {FirstKeyNameString + 13, u"Multiply"},
    {FirstKeyNameString + 14, u"Divide"},
    {FirstKeyNameString + 15, u"Equals"},
    {FirstKeyNameString + 16, u"Percent"},
    {FirstKeyNameString + 17, u"Reciprocal"},
    {FirstKeyNameString + 18, u"Square root"},
    {FirstKeyNameString + 19, u"Change sign"},
    {FirstKeyNameString + 20, u"Backspace"},
    {FirstKeyNameString + 21, u"Clear"},
    {FirstKeyNameString + 22, u"Memory clear"},
    {FirstKeyNameString + 23, u"Memory recall"},
    {FirstKeyNameString + 24, u"Memory add"},
    {FirstKeyNameString + 25, u"Memory store"},
};

// The order counts: AddMenu in shell/AccessibleFace.cpp takes the command of the open menu's item
// i from entry i here.
const MenuEntry EditItems[] = {
    {u"Copy", CommandCopy, nullptr, 0},
    {u"Paste", CommandPaste, nullptr, 0},
};
// Edit has to stay the first item of the first menu, because the accessible face reaches it as
// Menus()[0].items[0].
const MenuEntry MainMenuItems[] = {
    {u"Edit", 0, EditItems, std::size(EditItems)},
};
const MenuTable MenuTables[] = {
    {MainMenu, MainMenuItems, std::size(MainMenuItems)},
};

// Menu id, button count, then per button: image (none), command, state (enabled),
// style (drop-down, auto-size), text string, 0, sub-menu index.
const uint16_t MainMenuBarWords[] = {MainMenu, 1, 0xFFFE, CommandEditMenu, 4, 24, EditString, 0, 0};
const MenuBarEntry MenuBarTable[] = {
    {MainMenuBar, MainMenuBarWords},
};

constexpr uint8_t ControlKey = 0x01 | 0x02 | 0x08;  // virtual key, no inversion, Control
constexpr uint8_t LastEntry = 0x80;
// An entry added at the end has to take LastEntry over from the one before it. 'Q' now carries
// 0x0B | 0x80 = 0x8B.
const AccelEntry MainAcceleratorEntries[] = {
    {ControlKey, 'A', CommandCtrlA},
    {ControlKey | LastEntry, 'Q', CommandClose},
};
const AccelTable AcceleratorTableList[] = {
    {MainAccelerators, MainAcceleratorEntries, std::size(MainAcceleratorEntries)},
};

// The program's icon, a pocket calculator, drawn on a 16-pixel grid and enlarged
// for the bigger sizes: B body, G display, D digits, K keys, O the operator keys.
const char* const IconRows[16] = {
    "................", ".BBBBBBBBBBBBBB.", ".BGGGGGGGGGGGGB.", ".BGGGGGGDGDDDGB.",
    ".BGGGGGGGGGGGGB.", ".BBBBBBBBBBBBBB.", ".BKKBKKBKKBOOBB.", ".BKKBKKBKKBOOBB.",
    ".BBBBBBBBBBBBBB.", ".BKKBKKBKKBOOBB.", ".BKKBKKBKKBOOBB.", ".BBBBBBBBBBBBBB.",
    ".BKKBKKBKKBOOBB.", ".BKKBKKBKKBOOBB.", ".BBBBBBBBBBBBBB.", "................",
};

// '.' falls to the default, so the margin around the body is plain white; the pixel format has no
// alpha to make it transparent.
uint32_t IconColor(char c) {
  switch (c) {
    case 'B': return 0x30343C;
    case 'G': return 0xB8D8A0;
    case 'D': return 0x203020;
    case 'K': return 0xE4E4E4;
    case 'O': return 0xF08C28;
    default: return 0xFFFFFF;
  }
}

// size must be a multiple of 16 and at least 16: a smaller one makes scale 0 and divides by zero,
// and 40 would give scale 2 and reach row 19 of 16. For size 64 the scale is 4, so the pixel x =
// 9, y = 5 takes row 1, column 2, a 'G'.
IconPicture DrawIcon(int size) {
  IconPicture picture{size, std::vector<uint32_t>(size_t(size) * size_t(size))};
  int scale = size / 16;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      picture.pixels[size_t(y) * size_t(size) + size_t(x)] =
          IconColor(IconRows[y / scale][x / scale]);
  return picture;
}

}  // namespace

std::span<const StringEntry> Strings() { return StringTable; }
std::span<const MenuTable> Menus() { return MenuTables; }
std::span<const AccelTable> AcceleratorTables() { return AcceleratorTableList; }
std::span<const MenuBarEntry> MenuBars() { return MenuBarTable; }

std::span<const int> IconGroups() {
  // Static, because the returned span still points at the array after the call ends.
  static const int groups[] = {MainIcon};
  return groups;
}

std::vector<IconPicture> IconGroup(int id) {
  if (id != MainIcon) return {};
  return {DrawIcon(64), DrawIcon(32), DrawIcon(16)};
}

}  // namespace resources
