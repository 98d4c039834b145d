// The window tree behind HWND, shared by the window, device and shell code.
// Invariants: every live window is in `live`; a top-level window is in the top-level
// list and a child in its parent's `children`, each list ordered bottom first; a
// window's surface has the window's full size (frame included) and its client area
// starts at `clientOrigin` in it. The runtime's own windows (top bar, menu bar,
// pop-up menu) are "system" windows: never foreground, never found by class name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/src/GdiObjects.h"
#include "platform/Types.h"

class ScreenPixels;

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

// Window tree access for the runtime's own parts.
bool IsLiveWindow(HWND window);
HWND CreateSystemWindow(WNDPROC proc, const RECT& screenRect, bool topmost);
void SetWindowRectQuiet(HWND window, const RECT& rect);  // no WM_SIZE: the runtime's own windows
HWND ForegroundWindow();
std::vector<HWND> UserTopLevelWindows();
HWND FindLocalWindow(const std::u16string* className, const std::u16string* title);
RECT WindowScreenRect(HWND window);

// The loop's work, for DevicePump and GetMessageW.
bool TakeMessage(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool remove);
int64_t MillisecondsToNextTimer();  // -1: no timer
void PostInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool control);
bool InputMessageWaiting();  // a message of PostInputMessage not yet taken
// Something on the screen may have changed: the next present composes all of it.
void NoteScreenChanged();
// Shows the composed screen on a host that shows frames, when it changed. While the
// program is busy (an UpdateWindow in the middle of its work, such as each key of a
// long paste) at most one frame per FrameIntervalMs goes out; the loop's next idle
// moment, a pause or a message box always shows the latest.
void PresentIfChanged(bool busy = false);
inline constexpr uint64_t FrameIntervalMs = 15;
// While held, busy presents show nothing: a rotation lays every window out anew and
// each repaints, and the loop's next idle moment shows the turned screen once, whole.
void HoldBusyPresents(bool held);
// The screen of the current shape, composed from the windows' surfaces as a host reads it.
const ScreenPixels& ComposedScreenPixels();
HACCEL LastLoadedAccelerators();

// Frees every window, class, timer and queued message (DeviceStop).
void ResetWindows();
