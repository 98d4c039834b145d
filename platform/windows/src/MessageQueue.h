// The message queue and the timers: what the loop takes next, in the order a
// device program expects, and the calls that post, send and dispatch.
#pragma once

#include <cstdint>

#include "platform/Types.h"

// The loop's work, for DevicePump and GetMessageW.
bool TakeMessage(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool remove);
int64_t MillisecondsToNextTimer();  // -1: no timer
void PostInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool control);
bool InputMessageWaiting();  // a message of PostInputMessage not yet taken
// Where the stylus was last, in screen pixels: the point of every message made here.
POINT LastInputPoint();
// Drops the typed keys still queued (WM_KEYDOWN, WM_KEYUP, WM_CHAR).
void DropQueuedKeys();
// A window goes away: its timers with it.
void KillWindowTimers(HWND window);
// BeginPaint was called: a WM_PAINT being dispatched was answered.
void NotePaintBegun();
// Drops every queued message and timer (DeviceStop).
void ResetMessageQueue();
