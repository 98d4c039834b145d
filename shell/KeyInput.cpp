#include "shell/KeyInput.h"

#include "engine/CalcEngine.h"
#include "localization/Dictionary.h"
#include "localization/MessageTexts.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "resources/ResourceIds.h"
#include "settings/EngineState.h"
#include "shell/Globals.h"
#include "shell/HoldTooltip.h"
#include "shell/Startup.h"
#include "skin/Skin.h"

namespace {

using resources::BackspaceHintString;
using resources::SetMemoryHintString;
constexpr int HintCapacity = 260;
constexpr int HintAbovePoint = 25;  // at 96 DPI: the box's top edge above the contact

RECT KeyRectOf(KeyCode key) {
  RECT rect{};
  TheSkin.KeyRect(key, &rect);
  return rect;
}

void Invalidate(HWND window, KeyCode key) {
  RECT rect = KeyRectOf(key);
  InvalidateRect(window, &rect, FALSE);
}

// The indicator's picture may be larger than the key it is drawn on: a memory
// command repaints both, or a picture that goes leaves its edges behind.
void InvalidateMemoryIndicator(HWND window) {
  Invalidate(window, 'n');
  RECT shown = TheSkin.MemoryIndicatorRect();
  InvalidateRect(window, &shown, FALSE);
}

bool IsMemoryCommand(KeyCode key) {
  switch (key) {
    case 'l':
    case 'm':
    case 'n':
    case 'p':
    case 'r':
    case 'L':
    case 'M':
    case 'N':
    case 'P':
    case 'R': return true;
    default: return false;
  }
}

void ArmHint(HWND window, int x, int y, KeyCode key) {
  Text hint = LoadText(key == 'b' ? BackspaceHintString : SetMemoryHintString);
  if (DictionaryLoaded) {
    char16_t buffer[HintCapacity];
    int length = TheDictionary.Translate(hint, buffer, HintCapacity);
    hint.assign(buffer, size_t(length));
  }
  Tooltip.Start(x, y - ScaleToDpi(HintAbovePoint, DpiY), hint, window);
}

}  // namespace

void PressKey(HWND window, int x, int y, KeyCode character) {
  PressedInside = 1;
  KeyCode key = character;
  if (key == 0) {
    key = TheSkin.KeyAt(x, y);
    // A tap on the display starts no press: PressedKey keeps its value and nothing is captured.
    if (key == 'e') return;
    if (key == 'b' || key == 'n') ArmHint(window, x, y, key);
  }
  PressedKey = key;
  if (key == 0) return;
  Invalidate(window, key);
  SetCapture(window);
  UpdateWindow(window);
}

void TrackPress(HWND window, int x, int y) {
  if (PressedKey == 0) return;
  RECT rect = KeyRectOf(PressedKey);
  // PtInRect leaves out the right and bottom edges: for a key from 10 to 50, x = 49 is inside and
  // 50 is not.
  PressedInside = PtInRect(&rect, POINT{x, y}) ? 1 : 0;
  InvalidateRect(window, &rect, FALSE);
  UpdateWindow(window);
}

void ReleaseKey(HWND window) {
  Tooltip.Stop();
  // The command may name the key that shows it in place of the one pressed (','
  // shows as '.'); the pressed one was painted pressed wherever the skin has it.
  const KeyCode pressed = PressedKey;
  if (PressedKey != 0 && PressedInside == 1) {
    if (!Engine.IsInError() || PressedKey == 'c' || PressedKey == 'C') {
      PressedKey = Engine.HandleKey(PressedKey);
      if (IsMemoryCommand(pressed)) InvalidateMemoryIndicator(window);
    } else {
      Invalidate(window, PressedKey);
      MessageBeep(0);
    }
  }
  Invalidate(window, pressed);
  Invalidate(window, PressedKey);
  Invalidate(window, 'e');
  PressedKey = 0;
  UpdateWindow(window);
  if (!Engine.IsInError()) SaveState(Engine);
  ReleaseCapture();
}

void RepaintDisplay(HWND window) {
  Invalidate(window, 'e');
  UpdateWindow(window);
}
