// The globals the skin layer uses, defined here as the program defines them.
#include "engine/CalcEngine.h"
#include "localization/Dictionary.h"
#include "localization/MessageTexts.h"
#include "skin/Skin.h"

Skin TheSkin;
CalcEngine Engine;
Dictionary TheDictionary;
MessageTexts Messages;

HINSTANCE Instance = nullptr;
KeyCode PressedKey = 0;
int32_t PressedInside = 0;
BackBufferHandles BackBuffer{};
FaceBackgroundHandles FaceBackground{};
