/*
 * Converts the program's resource tables into the device's own record types and starts the device
 * with them. ProgramResources goes through strings, menus, menu bars, accelerators and icons in
 * turn, with MenuItems descending into submenus. StartDeviceAsProgram ties the parts together: the
 * names go in with the configuration, the tables only after a successful start.
 */
#include "shell/ProgramResources.h"

#include "resources/ResourceIds.h"
#include "resources/Resources.h"

namespace {

// Recurses once per submenu level. An entry whose items pointer is null gets an empty vector,
// which ends the recursion, so the tables must not form a cycle.
std::vector<ResourceMenuItem> MenuItems(const resources::MenuEntry* entries, size_t count) {
  std::vector<ResourceMenuItem> items;
  for (size_t i = 0; i < count; ++i) {
    const resources::MenuEntry& e = entries[i];
    items.push_back(
        ResourceMenuItem{e.text, e.command,
                         e.items ? MenuItems(e.items, e.count) : std::vector<ResourceMenuItem>{}});
  }
  return items;
}

}  // namespace

ProgramNames CalculatorNames() {
  return ProgramNames{"vexocalc", "Vexo Calculator", "com.tarnwell.VexoCalculator"};
}

ResourceTables ProgramResources() {
  ResourceTables tables;
  // The Edit menu is the menu bar's first button.
  tables.desktop = DesktopCommands{resources::CommandCopy, resources::CommandPaste, 0};
  for (const resources::StringEntry& s : resources::Strings())
    tables.strings.push_back(ResourceString{s.id, s.text});
  for (const resources::MenuTable& m : resources::Menus())
    tables.menus.push_back(ResourceMenu{m.id, MenuItems(m.items, m.count)});
  for (const resources::MenuBarEntry& b : resources::MenuBars())
    tables.menuBars.push_back(ResourceMenuBar{b.id, {b.words.begin(), b.words.end()}});
  for (const resources::AccelTable& a : resources::AcceleratorTables()) {
    ResourceAccelerators table{a.id, {}};
    for (size_t i = 0; i < a.count; ++i)
      table.entries.push_back(ACCEL{a.entries[i].flags, a.entries[i].key, a.entries[i].command});
    tables.accelerators.push_back(std::move(table));
  }
  for (int id : resources::IconGroups()) {
    ResourceIcon icon{id, {}};
    // p is a non-const reference so that the pixels can be moved out rather than copied.
    for (resources::IconPicture& p : resources::IconGroup(id))
      icon.pictures.push_back(ResourceIconPicture{p.size, std::move(p.pixels)});
    tables.icons.push_back(std::move(icon));
  }
  return tables;
}

// config is taken by value, so the caller's copy keeps its own names.
bool StartDeviceAsProgram(DeviceConfig config) {
  config.names = CalculatorNames();
  if (!DeviceStart(config)) return false;
  DeviceSetResources(ProgramResources());
  return true;
}
