// Guards against the fatal X errors a desktop program meets. When a program that
// asked for our clipboard dies before it is served, the next event poll meets
// BadWindow, and Xlib's default handler would end the process: the filter drops
// BadWindow and hands every other error to the handler that was installed before
// it. Once our window was destroyed from outside, every error about it is expected
// and dropped too. A lost connection (the server went away) ends the process at once
// with one line on stderr, since nothing can be shown any more; what the program
// keeps is already in its store. Nothing happens when X is not in use.
#pragma once

// Call before the video subsystem starts: SDL keeps the handler it finds, calls it
// from its own and puts it back before it disconnects, when the errors about a
// window destroyed from outside arrive. Repeated calls are harmless.
void InstallX11ErrorFilter();
// Errors about this window (an X window id) are expected from now on.
void X11ErrorFilterForgetWindow(unsigned long window);
// A window made by SDL carries WM_TRANSIENT_FOR the root window, which makes window
// managers treat it as a dialog; the main window is a normal top-level one. Call
// before the window is shown.
void X11MakeTopLevel(void* display, unsigned long window);
// The serial number the next request to the display will get; events carry the
// serial of the last request the server had done when it made them.
unsigned long X11NextRequest(void* display);
// The hardware code of the display's key that types the keysym; 0 for none.
int X11KeycodeOf(void* display, unsigned long keysym);
