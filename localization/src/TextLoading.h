// LoadText with the string loader given, so that the growing of its buffer can be
// watched with strings of any length.
#pragma once

#include "engine/Text.h"
#include "platform/Types.h"

using StringLoader = int (*)(HINSTANCE instance, UINT id, LPWSTR buffer, int capacity);

Text LoadTextThrough(StringLoader load, HINSTANCE module, UINT number, BOOL* loaded);
