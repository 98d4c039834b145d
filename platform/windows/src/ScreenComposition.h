// The screen as the host sees it: composed from the windows' surfaces in z-order
// when the host reads it, and presented when something on it changed. The runtime
// keeps no picture of the whole screen beside the surfaces.
#pragma once

#include <cstdint>

#include "platform/Types.h"

class ScreenPixels;

// Something on the screen may have changed: the next present composes all of it.
void NoteScreenChanged();
// A context drew into the window's surface, at most inside the area (surface
// pixels): the next present composes that part of the screen again.
void NoteSurfaceDrawn(HWND window, const RECT& area);
// Shows the composed screen on a host that shows frames, when it changed. While the
// program is busy (an UpdateWindow in the middle of its work, such as each key of a
// long paste) at most one frame per FrameIntervalMs goes out, and none before the
// first frame: that one waits for the paints queued with it (the bars paint after
// the main window's UpdateWindow), so a window never opens on a half-painted screen.
// The loop's next idle moment, a pause or a message box always shows the latest.
void PresentIfChanged(bool busy = false);
inline constexpr uint64_t FrameIntervalMs = 15;
// While held, busy presents show nothing: a rotation lays every window out anew and
// each repaints, and the loop's next idle moment shows the turned screen once, whole.
void HoldBusyPresents(bool held);
// The screen of the current shape, composed from the windows' surfaces as a host reads it.
const ScreenPixels& ComposedScreenPixels();
// Forgets what was presented: the next present shows the whole screen (DeviceStop).
void ResetComposition();
