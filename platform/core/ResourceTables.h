// The resources a program hands to the device at start (DeviceSetResources): its
// string table, menus, menu-bar descriptions, accelerator tables and icon groups,
// as plain tables. The runtime keeps its own copy until the device stops; the
// resource calls (LoadStringW, LoadMenuW, LoadAcceleratorsW, LoadIconW, the menu
// bar) look in it, and find nothing before it is handed over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Types.h"

struct ResourceString {
  UINT id = 0;
  std::u16string text;
};

// A menu item; a pop-up item has items of its own and no command.
struct ResourceMenuItem {
  std::u16string text;
  UINT command = 0;
  std::vector<ResourceMenuItem> items;
};

struct ResourceMenu {
  int id = 0;
  std::vector<ResourceMenuItem> items;
};

// A menu-bar description: the shell's 16-bit words.
struct ResourceMenuBar {
  int id = 0;
  std::vector<uint16_t> words;
};

// An accelerator table; the last entry may carry ACCEL_LAST_ENTRY, which the
// runtime drops.
struct ResourceAccelerators {
  int id = 0;
  std::vector<ACCEL> entries;
};

struct ResourceIconPicture {
  int size = 0;                  // square, size × size pixels
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top first
};

struct ResourceIcon {
  int id = 0;
  std::vector<ResourceIconPicture> pictures;  // largest first
};

// What the desktop's own keys run in the program: Ctrl+C and Ctrl+Insert send the
// copy command, Ctrl+V, Shift+Insert and a middle click the paste command, F10 opens
// the menu bar's button; a command of 0 leaves its keys doing nothing.
struct DesktopCommands {
  UINT copy = 0;
  UINT paste = 0;
  int menuButton = 0;
};

struct ResourceTables {
  DesktopCommands desktop;
  std::vector<ResourceString> strings;
  std::vector<ResourceMenu> menus;
  std::vector<ResourceMenuBar> menuBars;
  std::vector<ResourceAccelerators> accelerators;
  std::vector<ResourceIcon> icons;
};

// Hands the program's resources to the device, after DeviceStart; they are kept
// until DeviceStop: the runtime serves any program and holds none of its own.
void DeviceSetResources(ResourceTables tables);
