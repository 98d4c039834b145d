// The face as a screen reader is told of it (platform/Accessibility.h): the display
// as read-only text, every key the skin paints as a named push button pressed by a
// tap, the menu bar's Edit menu with its items, and the hold hint while it shows.
#pragma once

#include "platform/Accessibility.h"

// The ids of the objects that are not keys; a key's id is its code.
inline constexpr int AccessibleDisplayId = 256;
inline constexpr int AccessibleMenuBarId = 257;
inline constexpr int AccessibleEditMenuId = 258;
inline constexpr int AccessibleHintId = 259;
inline constexpr int AccessibleFirstItemId = 260;  // the Edit menu's items, in order

AccessibleFace DescribeFace();
