// The program's global objects of the lower layers, defined in Globals.cpp in the
// order they are built. Only the shell names them: every layer below takes what it
// needs as a parameter, so that its tests need none of them.
#pragma once

#include "engine/CalcEngine.h"
#include "localization/Dictionary.h"
#include "localization/MessageTexts.h"
#include "platform/Types.h"
#include "skin/Skin.h"

extern Skin TheSkin;
extern CalcEngine Engine;
extern Dictionary TheDictionary;
extern MessageTexts Messages;
// Whether the dictionary file could be opened at start-up (0 or 1).
extern BOOL DictionaryLoaded;
