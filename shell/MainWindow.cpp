#include "shell/MainWindow.h"

#include <cstring>

#include "engine/CalcEngine.h"
#include "localization/Dictionary.h"
#include "platform/Gdi.h"
#include "platform/Shell.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "shell/ClipboardCommands.h"
#include "shell/KeyInput.h"
#include "shell/Startup.h"
#include "skin/Skin.h"

namespace {

constexpr UINT CommandClose = 1;
constexpr UINT CommandCopy = 40004;
constexpr UINT CommandPaste = 40005;
constexpr DWORD TypedKeyHoldMs = 100;
constexpr int SeparatorCapacity = 10;

int ScreenCaps(int index) {
  HDC screen = GetDC(nullptr);
  int value = GetDeviceCaps(screen, index);
  ReleaseDC(nullptr, screen);
  return value;
}

void OnCreate(HWND window) {
  MenuBar = CreateMenuBar(window);
  std::memset(&ActivationInfo, 0, sizeof ActivationInfo);
  ActivationInfo.cbSize = sizeof ActivationInfo;
  ReadScreenDpi();
  UpdateDecimalSeparator();
}

void OnSettingChange(HWND window, WPARAM wParam, LPARAM lParam) {
  SHHandleWMSettingChange(window, wParam, lParam, &ActivationInfo);
  if (wParam == SETTINGCHANGE_RESET) {
    LoadSkinOrQuit();
    RECT face{0, 0, TheSkin.panelWidth, TheSkin.image.height};
    InvalidateRect(window, &face, TRUE);
    UpdateWindow(window);
  }
  UpdateDecimalSeparator();
}

void OnChar(HWND window, WPARAM character) {
  PressKey(window, 0, 0, KeyCode(character & 0xFF));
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
    case WM_SIZE:
      ReleaseBackBuffer();
      CreateBackBuffer();
      return 0;
    case WM_ACTIVATE: SHHandleWMActivate(window, wParam, lParam, &ActivationInfo, 0); return 0;
    case WM_PAINT: PaintWindow(window); return 0;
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

void CreateBackBuffer() {
  HDC screen = GetDC(nullptr);
  BackBuffer.dc = CreateCompatibleDC(screen);
  int width = ScreenCaps(HORZRES);
  int height = ScreenCaps(VERTRES);
  BackBuffer.bitmap = CreateCompatibleBitmap(screen, width, height);
  BackBuffer.displaced = SelectObject(BackBuffer.dc, BackBuffer.bitmap);
  ReleaseDC(nullptr, screen);
}

void ReleaseBackBuffer() {
  if (!BackBuffer.dc) return;
  SelectObject(BackBuffer.dc, BackBuffer.displaced);
  DeleteObject(BackBuffer.bitmap);
  DeleteDC(BackBuffer.dc);
  BackBuffer.dc = nullptr;
}
