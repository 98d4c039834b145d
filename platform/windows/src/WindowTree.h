// The window tree behind HWND, shared by the window, device and shell code.
// Invariants: every live window is in `live`; a top-level window is in the top-level
// list and a child in its parent's `children`, each list ordered bottom first; a
// window's surface has the window's full size (frame included) and its client area
// starts at `clientOrigin` in it. The runtime's own windows (top bar, menu bar,
// pop-up menu) are "system" windows: never foreground, never found by class name.
// The tree is data and lookups only: the calls that change it and send messages
// are Window.cpp's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/drawing/src/GdiObjects.h"
#include "platform/Types.h"

struct WindowClass {
  std::u16string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HBRUSH background = nullptr;
  HICON icon = nullptr;  // what the desktop shows for a foreground window of the class
  int windows = 0;       // live windows of the class; it cannot be unregistered while > 0
};

struct WindowObject {
  uint32_t magic = 0x57494E44;
  std::shared_ptr<WindowClass> windowClass;
  WNDPROC proc = nullptr;
  std::u16string title;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect{};  // parent client coordinates; screen for top-level windows
  WindowObject* parent = nullptr;
  std::vector<WindowObject*> children;
  HINSTANCE instance = nullptr;
  bool visible = false;
  bool system = false;
  bool topmost = false;
  bool destroying = false;
  bool hasInvalid = false;
  bool erase = false;
  RectRegion invalid;  // client coordinates: what was invalidated, while hasInvalid
  BitmapObject surface;
  POINT clientOrigin{0, 0};
};

struct WindowTree {
  std::unordered_set<WindowObject*> live;
  std::vector<WindowObject*> topLevels;  // bottom first
  std::vector<std::shared_ptr<WindowClass>> classes;
  HWND capture = nullptr;
  HWND foreground = nullptr;
  ATOM nextAtom = 0xC000;
};

WindowTree& Tree();

bool IsLiveWindow(HWND window);
bool IsShown(const WindowObject* w);
bool IsDescendant(const WindowObject* w, const WindowObject* ancestor);
int ClientWidth(const WindowObject* w);
int ClientHeight(const WindowObject* w);
RECT ClientRect(const WindowObject* w);
std::shared_ptr<WindowClass> FindClass(const char16_t* name);
// Takes the window out of its siblings' list, or puts it at the top of it (below
// the topmost ones for a normal top-level window).
void Unlink(WindowObject* w);
void LinkOnTop(WindowObject* w);
// The first shown window with an invalid region, parents before children.
WindowObject* FirstInvalid();

HWND ForegroundWindow();
std::vector<HWND> UserTopLevelWindows();
HWND FindLocalWindow(const std::u16string* className, const std::u16string* title);
RECT WindowScreenRect(HWND window);
