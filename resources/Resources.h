// The program's resources as data: the string table, the menus, the menu-bar
// descriptions, the accelerator tables and the icon group. The program hands them
// to the device at start; the runtime's resource calls turn them into objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "resources/ResourceIds.h"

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

struct MenuBarEntry {
  int id;
  std::span<const uint16_t> words;
};

struct IconPicture {
  int size;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top first
};

std::span<const StringEntry> Strings();
std::span<const MenuTable> Menus();
std::span<const AccelTable> AcceleratorTables();
// The menu-bar descriptions: 16-bit words each.
std::span<const MenuBarEntry> MenuBars();
// The icon groups there are, and the pictures of one, largest first; empty for an
// unknown group.
std::span<const int> IconGroups();
std::vector<IconPicture> IconGroup(int id);

}  // namespace resources
