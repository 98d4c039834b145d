// The remaining services: screen metrics, the message box, the default beep, the
// pause, the locale's decimal separator, starting a program (posix_spawn of the
// mapped file, no shell, detached) and finding a window of another instance.
// FindWindowW and SetForegroundWindow work across processes on the desktop host
// only; a headless run is a device of its own.
#pragma once

#include "platform/Types.h"

int GetSystemMetrics(int index);  // SM_CXSCREEN, SM_CYSCREEN
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
BOOL MessageBeep(UINT type);
// Returns early, at once or during the pause, when input from outside the device (a
// character, a key, a stylus press, a menu command, a close) is waiting.
void Sleep(DWORD milliseconds);
DWORD GetTickCount();
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR buffer, int capacity);
BOOL CreateProcessW(LPCWSTR application, LPWSTR commandLine, void* processSecurity,
                    void* threadSecurity, BOOL inherit, DWORD flags, void* environment,
                    LPCWSTR directory, void* startup, void* processInfo);
HWND FindWindowW(LPCWSTR className, LPCWSTR title);
BOOL SetForegroundWindow(HWND window);  // the lowest bit may be set
