// The program's global state. The objects are defined here, in one translation
// unit, so that they are constructed in this order before main runs (the skin with
// no image, the engine showing "0", the empty dictionary, the three message texts,
// the hold tooltip) and destroyed in the reverse order at exit.
#include "shell/Globals.h"

#include "platform/System.h"
#include "shell/HoldTooltip.h"
#include "shell/KeyInput.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"

namespace {

Text FitToTheSkin(const Text& text) { return FitToDisplay(TheSkin, text); }
void DefaultBeep() { MessageBeep(0); }

}  // namespace

Skin TheSkin;
// Fitted to the skin defined just before it, so that the skin outlives it.
CalcEngine Engine(FitToTheSkin, DefaultBeep);
Dictionary TheDictionary;
MessageTexts Messages;
HoldTooltip Tooltip;

BOOL DictionaryLoaded = FALSE;

HINSTANCE Instance = nullptr;
HWND MenuBar = nullptr;
int32_t DpiX = 0;
int32_t DpiY = 0;
KeyCode PressedKey = 0;
int32_t PressedInside = 0;
SHACTIVATEINFO ActivationInfo{};
