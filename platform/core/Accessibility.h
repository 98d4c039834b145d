// What a screen reader is told about the program's main window: the objects inside
// its frame, each with a role, a name, its states, the rectangle it covers and what
// pressing it does. The program describes them when asked (DeviceSetAccessibleSource);
// the desktop host publishes the description on the desktop's accessibility bus while
// assistive technology is on, and asks again whenever the program has taken all its
// input, so that a reader hears of a change once, after the last key of a burst. The
// frame itself (the window, named by its title) and the application are the host's.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

enum class AccessibleRole { Text, PushButton, MenuBar, Menu, MenuItem, ToolTip };

enum class AccessibleAction {
  Nothing,
  Tap,       // a stylus press and release at the centre of the rectangle, as a tap
  OpenMenu,  // opens the pop-up of the menu bar's button number value
  Command,   // the menu command value, as choosing its item does
};

struct AccessibleObject {
  int id = 0;       // the same object keeps its id from one description to the next
  int parent = -1;  // index of the parent in the list, which comes before it; -1: the frame
  AccessibleRole role = AccessibleRole::PushButton;
  std::u16string name;
  std::u16string text;  // what a Text object holds
  RECT rect{};          // device screen pixels, right and bottom exclusive
  bool enabled = true;
  bool checkable = false;
  bool checked = false;
  bool focusable = false;  // takes the focus while the window is active (the first one)
  AccessibleAction action = AccessibleAction::Nothing;
  UINT value = 0;  // the action's button or command
};

struct AccessibleFace {
  std::vector<AccessibleObject> objects;
};

using AccessibleFaceSource = AccessibleFace (*)();

// The function that describes the face now; null: nothing is described. A reader
// lists the application by the window title of the program's names (ProgramNames).
void DeviceSetAccessibleSource(AccessibleFaceSource source);
// What the source describes now; empty without one.
AccessibleFace DeviceAccessibleFace();
