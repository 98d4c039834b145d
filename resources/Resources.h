// The program's resources as data: the string table, the menus, the menu-bar
// description, the accelerator tables and the icon group, each looked up by id.
// The runtime's resource calls (platform/Resources.h) turn them into objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace resources {

struct StringEntry {
  unsigned id;
  const char16_t* text;
};

// A menu item; a pop-up item has items of its own and no command.
struct MenuEntry {
  const char16_t* text;
  uint16_t command;
  const MenuEntry* items;
  size_t count;
};

struct MenuTable {
  int id;
  const MenuEntry* items;
  size_t count;
};

// One accelerator: a virtual key or character with its flags (the last entry of a
// table carries the last-entry mark 0x80) and the command it sends.
struct AccelEntry {
  uint8_t flags;
  uint16_t key;
  uint16_t command;
};

struct AccelTable {
  int id;
  const AccelEntry* entries;
  size_t count;
};

struct IconPicture {
  int size;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top first
};

const char16_t* FindString(unsigned id);  // null when the table has none
const MenuTable* FindMenu(int id);
const AccelTable* FindAccelerators(int id);
// The menu-bar description of that id: 16-bit words, or empty.
std::vector<uint16_t> FindMenuBar(int id);
// The pictures of an icon group, largest first; empty for an unknown group.
std::vector<IconPicture> IconGroup(int id);

inline constexpr int MainMenu = 102;
inline constexpr int MainMenuBar = 102;
inline constexpr int MainAccelerators = 3;
inline constexpr int MainIcon = 105;
// The "CEUX" resource "HI_RES_AWARE": the program draws at the screen's own resolution.
inline constexpr uint16_t HighResolutionAware = 1;

}  // namespace resources
