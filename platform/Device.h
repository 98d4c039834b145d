// Starting and steering the emulated device. The program (or a test) describes the
// device once with a DeviceConfig and calls DeviceStart before any other call of
// the runtime; DeviceStop releases everything. The controls below are what a user
// does to the device from outside (rotate it, change the regional settings) and
// what the headless host offers to tests and scripts (the virtual clock, the
// composed screen, the beep count).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/ResourceTables.h"
#include "platform/Types.h"

enum class HostKind { Headless, Desktop };

struct DeviceConfig {
  HostKind host = HostKind::Headless;
  int width = 240;  // screen pixels, portrait by default
  int height = 320;
  int dpi = 0;              // 0: 96, or 192 when a side is 480 or more
  int zoom = 0;             // desktop: 0 picks the largest that fits 80% of the display
  std::string userRoot;     // device root laid over the bundled one ("" = none)
  std::string bundledRoot;  // the bundled device data
  // Single files of the bundled layer, by device path: a read of that path that
  // neither root answers opens the host file (the program's pick of a sample).
  std::vector<std::pair<std::u16string, std::string>> bundledFiles;
  std::string registryFile;         // the HKEY_CURRENT_USER store ("" = an in-memory store)
  std::u16string decimalSeparator;  // what GetLocaleInfoW(LOCALE_SDECIMAL) gives; "" = LC_NUMERIC
  bool singleInstance = false;      // desktop: take part in FindWindowW across processes
  std::string cacheFolder;          // what speeds up the next start is kept here ("" = nothing)
};

// Makes each missing folder of path (mode 0700: the user's own data); false when
// one cannot be made. Folders already there are left as they are.
bool MakePrivateFolders(const std::string& path);

bool DeviceStart(const DeviceConfig& config);  // false with a line on stderr (no display, ...)
void DeviceStop();
const DeviceConfig& DeviceConfiguration();

// The program's resources, handed over after DeviceStart and kept until DeviceStop:
// the runtime serves any program and holds none of its own.
void DeviceSetResources(ResourceTables tables);

// The shell's top bar: the window at screen point (1, 1), ScaleToDpi(26) high, that
// shows the foreground window's title; the menu bar takes the same height at the bottom.
HWND DeviceTopBar();
int DeviceBarHeight();

// A quarter turn: the screen's sides swap and every top-level window receives
// WM_SETTINGCHANGE with SETTINGCHANGE_RESET.
void DeviceRotate();
// The regional settings change: GetLocaleInfoW gives the new separator and every
// top-level window receives WM_SETTINGCHANGE with wParam 0.
void DeviceSetDecimalSeparator(const std::u16string& separator);

// Input from outside the device, as a host or a script hands it over. Screen
// coordinates are device pixels; stylus messages go to the capturing window, else
// to the window under the point, in its client coordinates. Characters and keys go
// to the foreground top-level window, or to the open pop-up menu, which takes them
// all: Down, Up, Home, End, Return, Space, Escape and letters move in it or choose.
void InputStylus(UINT message, int screenX, int screenY);  // WM_LBUTTONDOWN/MOUSEMOVE/UP
void InputChar(char16_t unit);                             // one WM_CHAR per code unit
void InputKeyDown(WORD virtualKey, bool control);          // WM_KEYDOWN (accelerators)
void InputClose();                                         // WM_CLOSE to the foreground window
// The desktop's own keys for the foreground window's menu bar. A command runs in
// order with the input before it, as choosing its item would: its pop-up is prepared
// first (WM_INITMENUPOPUP), and a greyed item, or a command no pop-up offers, does
// nothing. With standIn, that text is the clipboard's while the command runs (the X
// primary selection replayed by Paste).
void InputMenuCommand(WORD command, const std::u16string* standIn = nullptr);
void InputOpenMenu(int button);  // as tapping the menu bar's button
bool InputCloseMenu();           // false when no pop-up was open

// Runs every message that is waiting, the paints of an idle queue and the timers
// that are due, then returns. Headless, waitMs advances the virtual clock that far
// first, firing timers in due order; on the desktop it waits for real. Returns
// false once WM_QUIT was taken (its exit code in *exitCode when given). Key
// messages meet the accelerator table the program loaded last, as in its own loop.
bool DevicePump(uint32_t waitMs = 0, int* exitCode = nullptr);

// The composed screen, 0x00RRGGBB per pixel, rows top first.
std::vector<uint32_t> DeviceScreen(int* width, int* height);
bool DeviceScreenshot(const std::string& pngPath);  // PNG of the composed screen
uint32_t DeviceBeepCount();                         // default beeps so far
uint64_t DeviceClockMs();                           // the device's clock

// Draws the key outlines for skin authors over a copy of the composed screen (a
// memory device context holding it) when the desktop window's F2 turns them on;
// the device itself never sees them. Null: none.
void DeviceSetOverlayPainter(void (*painter)(HDC));
