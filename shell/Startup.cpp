#include "shell/Startup.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "localization/Dictionary.h"
#include "platform/Device.h"
#include "platform/File.h"
#include "platform/Gdi.h"
#include "platform/Image.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "platform/System.h"
#include "platform/Utf8.h"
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
constexpr int SkinErrorCapacity = 100;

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

// The message's first "%s" becomes the path, taken literally: the text may come
// from the user's dictionary file, so nothing else in it is a directive, and the
// path is never cut short.
Text FormatSkinError(const Text& format, const Text& path) {
  Text message = format;
  size_t at = message.find(u"%s");
  if (at != Text::npos) message.replace(at, 2, path);
  return message;
}

// Which host file was sought, for a user who changed SkinFolder or FileType and
// now has no calculator: a device path alone does not say where to put a file.
void SayWhatWasTried(const Text& path) {
  std::string host = DeviceHostPath(path.c_str());
  struct stat info {};
  if (host.empty()) {
    std::fprintf(stderr, "vexocalc: the skin path %s leads outside the device folder\n",
                 ToUtf8(path).c_str());
  } else if (int64_t width = 0, height = 0;
             SHImageFileSize(path.c_str(), &width, &height) && !ImageWithinLimits(width, height)) {
    std::fprintf(stderr,
                 "vexocalc: the skin file tried, %s, is %lld x %lld pixels, above the limit of "
                 "%ld megapixels (%ld pixels, at most %d on a side)\n",
                 host.c_str(), static_cast<long long>(width), static_cast<long long>(height),
                 MaxImagePixels / (1024 * 1024), MaxImagePixels, MaxImageSide);
  } else if (stat(host.c_str(), &info) == 0) {
    std::fprintf(stderr, "vexocalc: the skin file tried, %s, is not a picture this program reads\n",
                 host.c_str());
  } else {
    const std::string bundled =
        std::filesystem::path(DeviceConfiguration().bundledRoot).lexically_normal().string();
    std::fprintf(stderr, "vexocalc: the skin file tried, %s, does not exist%s%s\n", host.c_str(),
                 bundled.empty() ? "" : ", nor under ", bundled.c_str());
  }
  std::fprintf(stderr,
               "vexocalc: to go back to the bundled skins: vexocalc settings reset SkinFolder; "
               "vexocalc settings reset FileType\n");
}

// Most editors of this system save UTF-8, which the dictionary's 8-bit rule shows
// as two wrong characters for each accented one; the rule stays, the user is told.
void SayDictionaryLooksLikeUtf8() {
  if (TheDictionary.utf8Lookalike.empty()) return;
  std::fprintf(stderr,
               "vexocalc: %s: this file looks like UTF-8; save it as UTF-16 with its "
               "byte-order mark\n",
               DeviceHostPath(TheDictionary.utf8Lookalike.c_str()).c_str());
}

// A dictionary cut at its limit still translates; its author learns what it left out.
void SayPairsNotRead() {
  if (TheDictionary.pairsNotRead == 0) return;
  std::fprintf(stderr,
               "vexocalc: the dictionary holds more pairs than the limit of %d; the %lld after "
               "them were not read\n",
               Dictionary::MaxPairs, static_cast<long long>(TheDictionary.pairsNotRead));
}

}  // namespace

void SkinFailure(const Text& path, bool headless) {
  WCHAR title[NameCapacity] = {};
  LoadStringW(Instance, TitleString, title, NameCapacity);
  WCHAR format[SkinErrorCapacity] = {};
  TheDictionary.LoadTranslatedString(Instance, resources::SkinErrorString, format,
                                     SkinErrorCapacity);
  Text message = FormatSkinError(format, path);
  MessageBoxW(nullptr, message.c_str(), title, MB_OK);
  // A headless run is for scripts and tests: a program it started would outlive it
  // on a desktop nobody looks at, and its caller learns of the failure by the status.
  if (headless)
    std::fprintf(stderr, "vexocalc: a headless run does not start the fallback program\n");
  SayWhatWasTried(path);
  std::fflush(stderr);
  if (!headless) StartDefaultApp();
  PostQuitMessage(headless ? 1 : 0);
}

bool LoadSkinOrQuit() {
  SkinLoad load = LoadSkin(TheSkin);
  if (!load) SkinFailure(load.path, DeviceConfiguration().host == HostKind::Headless);
  return load.loaded;
}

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
  Instance = instance;
  LoadDictionary(TheDictionary, DictionaryLoaded, Messages);
  SayDictionaryLooksLikeUtf8();
  SayPairsNotRead();
  WCHAR className[NameCapacity] = {};
  WCHAR title[NameCapacity] = {};
  LoadStringW(instance, ClassNameString, className, NameCapacity);
  LoadStringW(instance, TitleString, title, NameCapacity);
  if (!LoadSkinOrQuit()) return 0;
  RestoreState(Engine);

  // A running calculator that stops answering between the find and the raise (it
  // was stopped, or went away) is given up: this start opens its own window rather
  // than end with none on the screen.
  if (HWND running = FindWindowW(className, title)) {
    if (SetForegroundWindow(
            reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(running) | WithOwnedWindows)))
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
