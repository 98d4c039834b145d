#include "resources/Resources.h"

#include <iterator>

namespace resources {

namespace {

const StringEntry Strings[] = {
    {1, u"Calculator"},
    {3, u"CALC"},
    {104, u"Edit"},
    {301, u"Done "},
    {302, u"Error. Cannot load the skin file:\n%s"},
    {303, u"\\Software\\Tarnwell\\Vexo Calculator"},
    {304, u"Error"},
    {305, u"Result too large"},
    {306, u"Undefined"},
    {307, u"Backspace"},
    {308, u"Set Memory"},
};

const MenuEntry EditItems[] = {
    {u"Copy", 40004, nullptr, 0},
    {u"Paste", 40005, nullptr, 0},
};
const MenuEntry MainMenuItems[] = {
    {u"Edit", 0, EditItems, std::size(EditItems)},
};
const MenuTable Menus[] = {
    {MainMenu, MainMenuItems, std::size(MainMenuItems)},
};

// Menu id, button count, then per button: image (none), command, state (enabled),
// style (drop-down, auto-size), text string, 0, sub-menu index.
const uint16_t MainMenuBarWords[] = {102, 1, 0xFFFE, 40001, 4, 24, 104, 0, 0};

constexpr uint8_t ControlKey = 0x01 | 0x02 | 0x08;  // virtual key, no inversion, Control
constexpr uint8_t LastEntry = 0x80;
const AccelEntry MainAcceleratorEntries[] = {
    {ControlKey, 'A', 40003},
    {ControlKey | LastEntry, 'Q', 1},
};
const AccelTable AcceleratorTables[] = {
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

const char16_t* FindString(unsigned id) {
  for (const StringEntry& entry : Strings)
    if (entry.id == id) return entry.text;
  return nullptr;
}

const MenuTable* FindMenu(int id) {
  for (const MenuTable& menu : Menus)
    if (menu.id == id) return &menu;
  return nullptr;
}

const AccelTable* FindAccelerators(int id) {
  for (const AccelTable& table : AcceleratorTables)
    if (table.id == id) return &table;
  return nullptr;
}

std::vector<uint16_t> FindMenuBar(int id) {
  if (id != MainMenuBar) return {};
  return std::vector<uint16_t>(std::begin(MainMenuBarWords), std::end(MainMenuBarWords));
}

std::vector<IconPicture> IconGroup(int id) {
  if (id != MainIcon) return {};
  return {DrawIcon(64), DrawIcon(32), DrawIcon(16)};
}

}  // namespace resources
