#include "shell/Startup.h"

#include "localization/Dictionary.h"
#include "platform/Device.h"
#include "platform/Gdi.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "resources/ResourceIds.h"
#include "settings/EngineState.h"
#include "shell/Globals.h"
#include "shell/MainWindow.h"
#include "skin/Skin.h"

namespace {

using resources::ClassNameString;
using resources::TitleString;
constexpr int NameCapacity = 100;
// The menu-bar record's size as the device's shell knows it: nine 32-bit fields.
// Handles are wider on this host, so sizeof(SHMENUBARINFO) is not that size.
constexpr DWORD MenuBarInfoSize = 36;
// The lowest bit of a window handle given to SetForegroundWindow brings the
// window's owned windows (a dialog it shows) forward with it.
constexpr uintptr_t WithOwnedWindows = 1;

HACCEL Accelerators = nullptr;
HWND TheMainWindow = nullptr;

// Bottom of the window moved up by the menu bar's height, so the window ends where
// the bar begins.
void FitAboveMenuBar(HWND window) {
  RECT windowRect{}, barRect{};
  GetWindowRect(window, &windowRect);
  GetWindowRect(MenuBar, &barRect);
  LONG bottom = windowRect.bottom - (barRect.bottom - barRect.top);
  MoveWindow(window, windowRect.left, windowRect.top, windowRect.right - windowRect.left,
             bottom - windowRect.top, FALSE);
}

}  // namespace

HWND MainWindow() { return IsWindow(TheMainWindow) ? TheMainWindow : nullptr; }

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand) {
  if (!InitInstance(instance, showCommand)) return 0;
  Accelerators = LoadAcceleratorsW(instance, resources::MainAccelerators);
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    if (!TranslateAcceleratorW(msg.hwnd, Accelerators, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return int(msg.wParam);
}

bool PumpMessages(int* exitCode) {
  // The device's pump offers keys to the table loaded last, as this loop does.
  if (!Accelerators) Accelerators = LoadAcceleratorsW(Instance, resources::MainAccelerators);
  return DevicePump(0, exitCode);
}

int InitInstance(HINSTANCE instance, int showCommand) {
  Accelerators = nullptr;  // a table loaded for an earlier run of the device is gone
  FaceBackground = {};
  Instance = instance;
  LoadDictionary(TheDictionary, DictionaryLoaded, Messages);
  WCHAR className[NameCapacity] = {};
  WCHAR title[NameCapacity] = {};
  LoadStringW(instance, ClassNameString, className, NameCapacity);
  LoadStringW(instance, TitleString, title, NameCapacity);
  if (!LoadSkin(TheSkin, FaceBackground, TheDictionary, Instance)) return 0;
  RestoreState(Engine);

  if (HWND running = FindWindowW(className, title)) {
    SetForegroundWindow(
        reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(running) | WithOwnedWindows));
    return 0;
  }
  UnregisterClassW(className, instance);
  RegisterMainClass(instance, className);
  HWND window = CreateWindowExW(0, className, title, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (!window) return 0;
  TheMainWindow = window;
  if (MenuBar) FitAboveMenuBar(window);
  ShowWindow(window, showCommand);
  UpdateWindow(window);
  return 1;
}

void RegisterMainClass(HINSTANCE instance, LPCWSTR className) {
  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = MainWndProc;
  wc.hInstance = instance;
  // The class asks for the program's one icon group, not for an id the resources lack,
  // so that the desktop shows the program's icon for the main window.
  wc.hIcon = LoadIconW(instance, resources::MainIcon);
  wc.hbrBackground = GetStockObject(WHITE_BRUSH);
  wc.lpszClassName = className;
  RegisterClassW(&wc);
}

HWND CreateMenuBar(HWND window) {
  SHMENUBARINFO info{};
  info.cbSize = MenuBarInfoSize;
  info.hwndParent = window;
  info.dwFlags = SHCMBF_HMENU;
  info.nToolBarId = resources::MainMenu;
  info.hInstRes = Instance;
  SHCreateMenuBar(&info);
  if (DictionaryLoaded) TheDictionary.TranslateMenuBar(window);
  return info.hwndMB;
}

void ReadScreenDpi() {
  if (DpiX != 0) return;
  HDC screen = GetDC(nullptr);
  DpiX = GetDeviceCaps(screen, LOGPIXELSX);
  DpiY = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
}
