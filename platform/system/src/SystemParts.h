// What the device asks of the system services beyond their public calls: the
// clipboard's stand-in for a replayed paste, and their part in the device's stop.
#pragma once

#include <string>

void ResetClipboard();
// A text that stands in for the host's clipboard text until cleared (null).
void ClipboardSetStandIn(const std::u16string* text);
void ResetSystem();
