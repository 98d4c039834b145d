// The life of the process: instance initialisation (dictionary, skin, saved state,
// single instance, the main window with its menu bar) and the message loop.
// Window messages are MainWindow's; key presses are KeyInput's.
#pragma once

#include "engine/Text.h"
#include "platform/Types.h"

extern HINSTANCE Instance;
extern HWND MenuBar;
extern int32_t DpiX;
extern int32_t DpiY;

// A length given for 96 DPI in pixels of a screen of dpi: ScaleToDpi(26, 131) = 35.
constexpr int ScaleToDpi(int length, int dpi) { return (length * dpi + 48) / 96; }

int WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand);
// 1 when the main window is up, 0 when the program is to end at once.
int InitInstance(HINSTANCE instance, int showCommand);
void RegisterMainClass(HINSTANCE instance, LPCWSTR className);
HWND CreateMenuBar(HWND window);
void ReadScreenDpi();

// LoadSkin, and when no skin can be loaded, what the user sees: SkinFailure's.
// False when no skin was loaded. Start-up and the settings reset both load so.
bool LoadSkinOrQuit();
// In this order: the message box (string 302 with the path in place of its "%s",
// titled "Calculator"); on stderr the host file tried and how to go back to the
// bundled skins; the fallback program; the quit request with status 0. A headless
// run starts no program: after the message it says so and quits with status 1.
void SkinFailure(const Text& path, bool headless);

// The main window once InitInstance made it (none before and after).
HWND MainWindow();

// Takes every waiting message through the accelerator table as the loop does, and
// the device's idle paints and due timers. False once the quit message came.
bool PumpMessages(int* exitCode);
