// Windows, messages, painting, capture, timers and accelerators of the device.
// One thread runs everything. A top-level window created with CW_USEDEFAULT
// covers the screen below the shell's top bar; child windows are clipped to their
// parent and drawn over it. WM_PAINT is generated when the queue is idle and at
// once by UpdateWindow; the paint's device context is clipped to the invalid region.
// Timers with a callback are delivered by the message loop as WM_TIMER to the
// callback (DispatchMessageW calls it); a timer without a window gets an identifier
// the runtime picks, and no period is shorter than 10 ms. WM_CREATE carries the
// creation data in lParam. Headless, GetMessageW with nothing queued, nothing to
// paint and no timer running returns 0 as for WM_QUIT (code 0): no input can come.
#pragma once

#include "platform/Types.h"

ATOM RegisterClassW(const WNDCLASSW* wc);  // 0 when the name is taken
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param);  // WM_CREATE inside, then WM_SIZE
BOOL DestroyWindow(HWND window);    // children first, WM_DESTROY each
BOOL IsWindow(HWND window);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);               // WM_PAINT now when invalid
BOOL GetWindowRect(HWND window, RECT* rect);  // screen coordinates
BOOL GetClientRect(HWND window, RECT* rect);
HWND GetParent(HWND window);
HWND WindowFromPoint(POINT screenPoint);  // topmost visible window there
int GetWindowTextW(HWND window, LPWSTR buffer, int capacity);
BOOL SetWindowTextW(HWND window, LPCWSTR text);

BOOL GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax);  // 0 on WM_QUIT
BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT remove);
inline constexpr UINT PM_NOREMOVE = 0;
inline constexpr UINT PM_REMOVE = 1;
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DispatchMessageW(const MSG* msg);
BOOL TranslateMessage(const MSG* msg);  // keys need no translation here
void PostQuitMessage(int exitCode);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);  // null rect: whole client area
// The bounds of what the next paint shows (client coordinates); FALSE when nothing is
// invalid. The background is erased by BeginPaint only, whatever erase says.
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
// The update region itself, copied into the region (client coordinates): a few
// rectangles, those invalidated apart kept apart. Returns NULLREGION, SIMPLEREGION or
// COMPLEXREGION, 0 for a window or region that is not alive.
int GetUpdateRgn(HWND window, HRGN region, BOOL erase);
// BeginPaint's rcPaint is the bounding rectangle of the update region; its context
// draws inside the region alone.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

HWND SetCapture(HWND window);  // returns the previous capture
BOOL ReleaseCapture();
HWND GetCapture();
BOOL PtInRect(const RECT* rect, POINT point);                 // right and bottom excluded
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);  // FALSE and all 0 when none

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC callback);
BOOL KillTimer(HWND window, UINT_PTR id);

HACCEL LoadAcceleratorsW(HINSTANCE instance, int id);
int TranslateAcceleratorW(HWND window, HACCEL table, MSG* msg);  // WM_KEYDOWN → WM_COMMAND
