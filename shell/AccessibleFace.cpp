/*
 * Builds a new list of accessible objects at each call of DescribeFace from the current state of
 * the skin, engine, menu bar and tooltip, and keeps nothing between calls. The display goes in
 * first, then the keys, the menu and the hint. Skin rectangles are relative to the window and are
 * moved by its screen position, while the menu bar and the hint have windows whose rectangles are
 * used as they come. Menu objects name their parent by its index in the list, so objects may only
 * be appended.
 */
#include "shell/AccessibleFace.h"

#include <string_view>
#include <utility>
#include <vector>

#include "localization/MessageTexts.h"
#include "platform/Shell.h"
#include "platform/Window.h"
#include "resources/ResourceIds.h"
#include "resources/Resources.h"
#include "shell/Globals.h"
#include "shell/HoldTooltip.h"
#include "shell/Startup.h"

namespace {

using resources::FirstKeyNameString;
using resources::KeyNameCodes;

Text Translated(std::u16string_view text) {
  char16_t buffer[MessageCapacity];
  int length = TheDictionary.Translate(text, buffer, MessageCapacity);
  return Text(buffer, size_t(length));
}

// index is a position in KeyNameCodes: 10, the '.', loads string 319, "Decimal point", which then
// goes through the dictionary.
Text KeyName(size_t index) { return Translated(LoadText(UINT(FirstKeyNameString + index))); }

AccessibleObject Object(int id, AccessibleRole role, Text name, const RECT& rect) {
  AccessibleObject object;
  object.id = id;
  object.role = role;
  object.name = std::move(name);
  object.rect = rect;
  return object;
}

// Opposite edges move by the same amount, so the size is kept: left 10 in a window at left 100
// becomes 110.
RECT Offset(RECT rect, const RECT& window) {
  return RECT{rect.left + window.left, rect.top + window.top, rect.right + window.left,
              rect.bottom + window.top};
}

// What Copy gives, or the message the face shows in place of an error code.
Text DisplayText() {
  return Engine.IsInError() ? FaceDisplayText(Engine, Messages, TheSkin)
                            : Engine.PrepareDisplayText();
}

// The Edit menu's items as the open menu shows them (translated, Paste greyed when
// the clipboard holds no text: both are set as it opens); while it is closed, as
// the resources give them.
std::vector<std::pair<Text, bool>> EditItems() {
  std::vector<std::pair<Text, bool>> items = ShellOpenMenuItems();
  if (!items.empty()) return items;
  const resources::MenuEntry& edit = resources::Menus()[0].items[0];
  // The clipboard is not asked here, so Paste is reported as enabled while the menu is closed.
  for (size_t i = 0; i < edit.count; ++i) items.emplace_back(Translated(edit.items[i].text), true);
  return items;
}

void AddKeys(AccessibleFace& face, const RECT& window) {
  // i also selects the key's name, so it has to count the keys that are skipped. The loop ends at
  // the string's NUL.
  for (size_t i = 0; KeyNameCodes[i]; ++i) {
    const KeyCode code = KeyCode(KeyNameCodes[i]);
    // Starts empty, so a key whose rectangle is not filled in is skipped below.
    RECT rect{};
    TheSkin.KeyRect(code, &rect);
    if (rect.right <= rect.left || rect.bottom <= rect.top) continue;  // not on this face
    // The code serves as the id; these are ASCII characters, below the fixed ids that start at
    // 256.
    AccessibleObject key =
        Object(code, AccessibleRole::PushButton, KeyName(i), Offset(rect, window));
    key.action = AccessibleAction::Tap;
    // The memory store key doubles as the sign that a number is held in memory, reported as its
    // checked state.
    if (code == 'n') {
      key.checkable = true;
      key.checked = Engine.IsMemoryHeld();
    }
    face.objects.push_back(std::move(key));
  }
}

void AddMenu(AccessibleFace& face) {
  RECT bar{};
  if (!MenuBar || !GetWindowRect(MenuBar, &bar)) return;
  // Taken before the push, so it is the index the bar is about to get. With the display and all 26
  // keys listed, the bar is 27 and the menu 28.
  const int barIndex = int(face.objects.size());
  face.objects.push_back(Object(AccessibleMenuBarId, AccessibleRole::MenuBar, Text(), bar));
  // The Edit menu is the bar's first button.
  const std::vector<Text> buttons = ShellMenuBarTexts(MainWindow());
  const int menuIndex = int(face.objects.size());
  AccessibleObject menu = Object(AccessibleEditMenuId, AccessibleRole::Menu,
                                 buttons.empty() ? Text() : buttons[0], bar);
  menu.parent = barIndex;
  menu.action = AccessibleAction::OpenMenu;
  face.objects.push_back(std::move(menu));
  const resources::MenuEntry& edit = resources::Menus()[0].items[0];
  std::vector<std::pair<Text, bool>> items = EditItems();
  // Text and state come from items but the command from edit, paired by index, so the loop stops
  // at the shorter of the two.
  for (size_t i = 0; i < items.size() && i < edit.count; ++i) {
    AccessibleObject item = Object(AccessibleFirstItemId + int(i), AccessibleRole::MenuItem,
                                   std::move(items[i].first), RECT{});
    item.parent = menuIndex;
    item.enabled = items[i].second;
    item.action = AccessibleAction::Command;
    item.value = edit.items[i].command;
    face.objects.push_back(std::move(item));
  }
}

}  // namespace

AccessibleFace DescribeFace() {
  AccessibleFace face;
  HWND window = MainWindow();
  RECT place{};
  if (!window || !GetWindowRect(window, &place)) return face;
  RECT display{};
  // 'e' is the display's area in the skin. It is not in KeyNameCodes, so AddKeys does not list it
  // again as a button.
  TheSkin.KeyRect('e', &display);
  const Text text = DisplayText();
  AccessibleObject shown =
      Object(AccessibleDisplayId, AccessibleRole::Text, text, Offset(display, place));
  shown.text = text;
  shown.focusable = true;
  face.objects.push_back(std::move(shown));
  AddKeys(face, place);
  AddMenu(face);
  // An empty text means no hint is showing, and the tooltip's window is then not asked for its
  // place.
  if (Text hint = Tooltip.ShownText(); !hint.empty()) {
    RECT box{};
    GetWindowRect(Tooltip.Window(), &box);
    face.objects.push_back(Object(AccessibleHintId, AccessibleRole::ToolTip, hint, box));
  }
  return face;
}
