// The resource calls over the resources the program handed over, and the menu objects.
// The program is the only module: GetModuleHandleW(null) names it, and a null
// instance stands for it too.
#include <algorithm>
#include <memory>
#include <unordered_set>

#include "platform/core/src/ResourceObjects.h"
#include "platform/Resources.h"

struct ModuleObject {
  int unused = 0;
};

namespace {

// Only its address counts: GetModuleHandleW hands it out and IsProgram compares with it.
ModuleObject Program;

// Menus are held as bare pointers and deleted by FreeMenu or ResetResources. Tables and icons sit
// behind unique_ptr, so handles given out stay valid when the vectors grow; lastTable points at
// one of the tables.
struct ResourceState {
  ResourceTables handed;
  std::unordered_set<MenuObject*> menus;
  std::vector<std::unique_ptr<AccelObject>> tables;
  std::vector<std::unique_ptr<IconObject>> icons;
  AccelObject* lastTable = nullptr;
};

ResourceState& State() {
  static ResourceState state;
  return state;
}

bool IsProgram(HINSTANCE instance) { return !instance || instance == &Program; }

// Entering the menu in the set is what makes IsLiveMenu accept its handle.
HMENU NewMenu() {
  auto* menu = new MenuObject;
  State().menus.insert(menu);
  return menu;
}

HMENU BuildMenu(const std::vector<ResourceMenuItem>& items) {
  HMENU menu = NewMenu();
  for (const ResourceMenuItem& entry : items) {
    MenuItem item;
    item.text = entry.text;
    item.id = entry.command;
    if (!entry.items.empty()) item.subMenu = BuildMenu(entry.items);
    menu->items.push_back(std::move(item));
  }
  return menu;
}

// The table of that id among those handed over, or null.
template <class Table>
const Table* FindById(const std::vector<Table>& tables, int id) {
  // The first of equal ids wins. The pointer leads into the handed vector, so it must not be kept
  // across DeviceSetResources or ResetResources.
  for (const Table& table : tables)
    if (table.id == id) return &table;
  return nullptr;
}

// Searches the items of this level before going into any sub-menu, so an outer command wins over
// the same one further in. An item that opens a sub-menu never matches by its own id. The depth
// limit ends the search where menus attached to each other form a cycle.
MenuItem* FindByCommand(HMENU menu, UINT command, int depth) {
  if (!IsLiveMenu(menu) || depth > 16) return nullptr;
  for (MenuItem& item : menu->items)
    if (!item.subMenu && item.id == command) return &item;
  for (MenuItem& item : menu->items)
    if (MenuItem* found = FindByCommand(item.subMenu, command, depth + 1)) return found;
  return nullptr;
}

void FreeMenu(HMENU menu, int depth) {
  if (!IsLiveMenu(menu) || depth > 16) return;
  // Taken out of the set before the descent, so a sub-menu that leads back here is no longer live
  // and is not deleted twice.
  State().menus.erase(menu);
  for (MenuItem& item : menu->items) FreeMenu(item.subMenu, depth + 1);
  delete menu;
}

}  // namespace

// Looks the pointer up without reading through it, so the handle of a destroyed menu can be asked
// about.
bool IsLiveMenu(HMENU menu) { return menu && State().menus.count(menu) > 0; }

bool IsLiveAccelerators(HACCEL table) {
  for (auto& t : State().tables)
    if (t.get() == table) return true;
  return false;
}

// The result points into the menu's item vector: appending to that menu or destroying it ends its
// validity.
MenuItem* FindMenuItem(HMENU menu, UINT item, bool byPosition) {
  if (!IsLiveMenu(menu)) return nullptr;
  if (byPosition) return item < menu->items.size() ? &menu->items[item] : nullptr;
  return FindByCommand(menu, item, 0);
}

HACCEL LastLoadedAccelerators() { return State().lastTable; }

const DesktopCommands& HandedDesktopCommands() { return State().handed.desktop; }

std::vector<uint16_t> MenuBarWords(int id) {
  const ResourceMenuBar* bar = FindById(State().handed.menuBars, id);
  return bar ? bar->words : std::vector<uint16_t>{};
}

// Menus, tables and icons loaded before stay as they are; an icon or table id already loaded keeps
// giving the old object.
void DeviceSetResources(ResourceTables tables) { State().handed = std::move(tables); }

void ResetResources() {
  ResourceState& s = State();
  // The set holds each menu once, sub-menus included, so each is deleted directly without walking
  // the trees.
  for (MenuObject* menu : std::vector<MenuObject*>(s.menus.begin(), s.menus.end())) delete menu;
  s = ResourceState{};
}

HINSTANCE GetModuleHandleW(LPCWSTR moduleName) { return moduleName ? nullptr : &Program; }

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  buffer[0] = 0;
  if (!IsProgram(instance)) return 0;
  const std::vector<ResourceString>& strings = State().handed.strings;
  auto found = std::find_if(strings.begin(), strings.end(),
                            [id](const ResourceString& s) { return s.id == id; });
  if (found == strings.end()) return 0;
  std::u16string_view view(found->text);
  // The capacity counts the closing NUL: with capacity 4, "Paste" is cut to "Pas" and 3 is
  // returned.
  size_t n = std::min(view.size(), size_t(capacity - 1));
  std::copy_n(view.data(), n, buffer);
  buffer[n] = 0;
  return int(n);
}

HICON LoadIconW(HINSTANCE instance, int id) {
  if (!IsProgram(instance)) return nullptr;
  ResourceState& s = State();
  for (auto& icon : s.icons)
    if (icon->id == id) return icon.get();
  const ResourceIcon* group = FindById(s.handed.icons, id);
  if (!group || group->pictures.empty()) return nullptr;
  auto icon = std::make_unique<IconObject>();
  icon->id = id;
  // Copied in the order handed over; nothing sorts here, so largest first must already hold in the
  // resources.
  for (const ResourceIconPicture& p : group->pictures)
    icon->images.push_back(IconImage{p.size, p.size, p.pixels});
  s.icons.push_back(std::move(icon));
  return s.icons.back().get();
}

HACCEL LoadAcceleratorsW(HINSTANCE instance, int id) {
  if (!IsProgram(instance)) return nullptr;
  ResourceState& s = State();
  // Loading a table again gives the same object but makes it the last loaded one; an unknown id
  // leaves lastTable unchanged.
  for (auto& t : s.tables)
    if (t->id == id) return s.lastTable = t.get();
  const ResourceAccelerators* table = FindById(s.handed.accelerators, id);
  if (!table) return nullptr;
  auto object = std::make_unique<AccelObject>();
  object->id = id;
  // The vector's size ends the table, so the end mark is cleared from the flags.
  for (const ACCEL& entry : table->entries)
    object->entries.push_back(ACCEL{BYTE(entry.fVirt & ~ACCEL_LAST_ENTRY), entry.key, entry.cmd});
  s.tables.push_back(std::move(object));
  return s.lastTable = s.tables.back().get();
}

HMENU LoadMenuW(HINSTANCE instance, int id) {
  if (!IsProgram(instance)) return nullptr;
  const ResourceMenu* menu = FindById(State().handed.menus, id);
  return menu ? BuildMenu(menu->items) : nullptr;
}

HMENU CreatePopupMenu() { return NewMenu(); }

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrSubMenu, LPCWSTR text) {
  if (!IsLiveMenu(menu)) return FALSE;
  MenuItem item;
  item.text = text ? text : u"";
  item.state = (flags & MF_GRAYED) ? MFS_GRAYED : 0;
  if (flags & MF_POPUP) {
    HMENU sub = reinterpret_cast<HMENU>(idOrSubMenu);
    // Only a menu put directly into itself is refused here; longer cycles are left to the depth
    // limits and the live check. Once attached, the sub-menu is freed along with this menu.
    if (!IsLiveMenu(sub) || sub == menu) return FALSE;
    item.subMenu = sub;
  } else {
    item.id = UINT(idOrSubMenu);
  }
  menu->items.push_back(std::move(item));
  return TRUE;
}

BOOL DestroyMenu(HMENU menu) {
  if (!IsLiveMenu(menu)) return FALSE;
  FreeMenu(menu, 0);
  return TRUE;
}

int GetMenuItemCount(HMENU menu) { return IsLiveMenu(menu) ? int(menu->items.size()) : -1; }

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info) {
  MenuItem* found = FindMenuItem(menu, item, byPosition);
  if (!found || !info) return FALSE;
  if (info->fMask & MIIM_TYPE) {
    info->fType = MFT_STRING;
    if (info->dwTypeData && info->cch > 0) {
      // On entry cch is the buffer's size with the NUL, on return the characters copied without
      // it.
      size_t n = std::min(found->text.size(), size_t(info->cch - 1));
      std::copy_n(found->text.data(), n, info->dwTypeData);
      info->dwTypeData[n] = 0;
      info->cch = UINT(n);
    } else {
      // With no buffer the caller learns the full length and needs one unit more for the NUL.
      info->cch = UINT(found->text.size());
    }
  }
  if (info->fMask & MIIM_STATE) info->fState = found->state;
  if (info->fMask & MIIM_ID) info->wID = found->id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = found->subMenu;
  return TRUE;
}

BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info) {
  MenuItem* found = FindMenuItem(menu, item, byPosition);
  if (!found || !info) return FALSE;
  // Checked before anything is written, so a refused call leaves the whole item unchanged.
  if (info->fMask & MIIM_SUBMENU) {
    if (info->hSubMenu && (!IsLiveMenu(info->hSubMenu) || info->hSubMenu == menu)) return FALSE;
  }
  if ((info->fMask & MIIM_TYPE) && info->dwTypeData) found->text = info->dwTypeData;
  if (info->fMask & MIIM_STATE) found->state = info->fState;
  if (info->fMask & MIIM_ID) found->id = info->wID;
  // The sub-menu replaced here is not freed; it stays live until DestroyMenu or ResetResources.
  if (info->fMask & MIIM_SUBMENU) found->subMenu = info->hSubMenu;
  return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position) {
  if (position < 0) return nullptr;
  MenuItem* found = FindMenuItem(menu, UINT(position), true);
  // A sub-menu destroyed by itself leaves its handle in the item, hence the second live check.
  return found && IsLiveMenu(found->subMenu) ? found->subMenu : nullptr;
}

int EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuItem* found = FindMenuItem(menu, item, flags & MF_BYPOSITION);
  if (!found) return -1;
  int previous = int(found->state & MFS_GRAYED);
  // Only the grayed bit changes. The return value is that bit as it was, so 0 means the item was
  // enabled and -1 that there is none.
  found->state = (found->state & ~MFS_GRAYED) | ((flags & MFS_GRAYED) ? MFS_GRAYED : 0);
  return previous;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  MenuItem* found = FindMenuItem(menu, item, flags & MF_BYPOSITION);
  // This value has every bit set, so compare with it before testing single flags.
  if (!found) return UINT(-1);
  return (found->state & MFS_GRAYED) | (found->subMenu ? MF_POPUP : 0);
}
