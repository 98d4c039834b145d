#include "shell/MainWindow.h"

#include <cstring>

#include "engine/CalcEngine.h"
#include "localization/Dictionary.h"
#include "platform/Gdi.h"
#include "platform/Shell.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "resources/ResourceIds.h"
#include "shell/ClipboardCommands.h"
#include "shell/Globals.h"
#include "shell/KeyInput.h"
#include "shell/SkinWatch.h"
#include "shell/Startup.h"
#include "skin/Skin.h"

namespace {

using resources::CommandClose;
using resources::CommandCopy;
using resources::CommandPaste;
constexpr DWORD TypedKeyHoldMs = 100;
constexpr int SeparatorCapacity = 10;

// What the face shows now, from the engine, the press and the settings. The display
// text is made only for a paint that reaches the display: fitting it measures it.
FaceState FaceNow(HWND window) {
  FaceState state{PressedKey, PressedInside, Text(), TheSkin.separator,
                  Engine.IsMemoryHeld() ? 1 : 0};
  RECT update{}, display{}, shown{};
  GetUpdateRect(window, &update, FALSE);
  TheSkin.KeyRect('e', &display);
  if (IntersectRect(&shown, &update, &display))
    state.text = FaceDisplayText(Engine, Messages, TheSkin);
  return state;
}

void OnCreate(HWND window) {
  MenuBar = CreateMenuBar(window);
  std::memset(&ActivationInfo, 0, sizeof ActivationInfo);
  ActivationInfo.cbSize = sizeof ActivationInfo;
  ReadScreenDpi();
  UpdateDecimalSeparator();
  WatchSkinFile(window);
}

void OnSettingChange(HWND window, WPARAM wParam, LPARAM lParam) {
  SHHandleWMSettingChange(window, wParam, lParam, &ActivationInfo);
  if (wParam == SETTINGCHANGE_RESET) {
    if (LoadSkinOrQuit()) WatchSkinFile(window);
    RECT face{0, 0, TheSkin.PanelWidth(), TheSkin.Image().height};
    InvalidateRect(window, &face, TRUE);
    UpdateWindow(window);
  }
  const char16_t shown = TheSkin.separator;
  UpdateDecimalSeparator();
  // The point key shows the comma picture or its own by the separator, and only a
  // key's own press repaints it: a changed separator repaints the face at once.
  if (TheSkin.separator != shown) {
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
  }
}

// A typed character's key. Keyboards of other scripts type their own digits and
// signs; cutting those to their low 8 bits would make 'у' (U+0443) the clear key
// 'C' and 'а' (U+0430) the 0, so every character above 255 that is not in the
// table types nothing. Pasted text keeps its own rule (see PasteText).
struct TypedRange {
  char16_t first, last;
  char key;  // for the first; a range of digits counts on from it
};
constexpr TypedRange TypedKeys[] = {
    {0x00D7, 0x00D7, '*'},  // multiplication sign
    {0x00F7, 0x00F7, '/'},  // division sign
    {0x0660, 0x0669, '0'},  // Arabic-Indic digits
    {0x06F0, 0x06F9, '0'},  // Eastern Arabic-Indic digits
    {0x2212, 0x2212, '-'},  // minus sign
    {0xFF10, 0xFF19, '0'},  // fullwidth digits
};

KeyCode TypedKey(WPARAM character) {
  for (const TypedRange& range : TypedKeys)
    if (character >= range.first && character <= range.last)
      return KeyCode(range.key + (character - range.first));
  return character <= 0xFF ? KeyCode(character) : 0;
}

void OnChar(HWND window, WPARAM character) {
  KeyCode key = TypedKey(character);
  if (key == 0) return;
  PressKey(window, 0, 0, key);
  PressedInside = 1;
  Sleep(TypedKeyHoldMs);
  ReleaseKey(window);
}

LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case CommandClose: SendMessageW(window, WM_CLOSE, 0, 0); return 0;
    case CommandCopy: CopyDisplay(window); return 0;
    case CommandPaste: PasteText(window); return 0;
  }
  return DefWindowProcW(window, WM_COMMAND, wParam, lParam);
}

int PointX(LPARAM lParam) { return int16_t(LOWORD(uintptr_t(lParam))); }
int PointY(LPARAM lParam) { return int16_t(HIWORD(uintptr_t(lParam))); }

}  // namespace

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: OnCreate(window); return 0;
    case WM_DESTROY:
      DestroyWindow(MenuBar);
      PostQuitMessage(0);
      return 0;
    case WM_ACTIVATE: SHHandleWMActivate(window, wParam, lParam, &ActivationInfo, 0); return 0;
    case WM_PAINT: PaintWindow(window, TheSkin, FaceNow(window)); return 0;
    case WM_ERASEBKGND: return 0;
    case WM_SETTINGCHANGE: OnSettingChange(window, wParam, lParam); return 0;
    case WM_CHAR: OnChar(window, wParam); return 0;
    case WM_COMMAND: return OnCommand(window, wParam, lParam);
    case WM_INITMENUPOPUP:
      TheDictionary.TranslateMenu(reinterpret_cast<HMENU>(wParam));
      UpdatePasteItem(reinterpret_cast<HMENU>(wParam));
      return 0;
    case WM_MOUSEMOVE: TrackPress(window, PointX(lParam), PointY(lParam)); return 0;
    case WM_LBUTTONDOWN: PressKey(window, PointX(lParam), PointY(lParam), 0); return 0;
    case WM_LBUTTONUP: ReleaseKey(window); return 0;
    case SkinFileSavedMessage: OnSkinFileSaved(window); return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void UpdateDecimalSeparator() {
  WCHAR buffer[SeparatorCapacity] = {};
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, SeparatorCapacity);
  char16_t separator = (buffer[0] == u'.' && buffer[1] == 0) ? u'.' : u',';
  Engine.decimalSeparator = separator;
  TheSkin.separator = separator;
}
