// The runtime objects behind HMENU, HACCEL and HICON. Menus are trees of items
// owning their sub-menus; a menu loaded from a resource is a fresh copy the caller
// may change. Accelerator tables and icons are loaded once per id and live until
// the device stops.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ResourceTables.h"
#include "platform/Types.h"

struct MenuItem {
  std::u16string text;
  UINT id = 0;
  UINT state = 0;  // MFS_GRAYED bits
  HMENU subMenu = nullptr;
  DWORD data = 0;
};

struct MenuObject {
  uint32_t magic = 0x4D454E55;
  std::vector<MenuItem> items;
};

struct AccelObject {
  uint32_t magic = 0x41434345;
  int id = 0;
  std::vector<ACCEL> entries;
};

struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top first
};

struct IconObject {
  uint32_t magic = 0x49434F4E;
  int id = 0;
  std::vector<IconImage> images;  // largest first
};

bool IsLiveMenu(HMENU menu);
bool IsLiveAccelerators(HACCEL table);
// The menu item a (menu, item, by position) triple names; by command the search
// goes into sub-menus. Null when there is none.
MenuItem* FindMenuItem(HMENU menu, UINT item, bool byPosition);

// The menu-bar description of that id among the resources handed over: 16-bit
// words, or empty.
std::vector<uint16_t> MenuBarWords(int id);

// The accelerator table the program loaded last, which DevicePump translates with.
HACCEL LastLoadedAccelerators();

// Frees every menu, table and icon, and the resources handed over (DeviceStop).
void ResetResources();

// The commands the desktop's own keys run, as the program handed them over.
const DesktopCommands& HandedDesktopCommands();
