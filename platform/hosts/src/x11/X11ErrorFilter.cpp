#include "platform/hosts/src/x11/X11ErrorFilter.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/core/src/RuntimeLibrary.h"
#include "platform/core/src/StderrLine.h"
#include "platform/DeviceConfig.h"

namespace {

XErrorHandler previousHandler = nullptr;
XID forgottenWindow = 0;

int FilterErrors(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  if (forgottenWindow && error->resourceid == forgottenWindow) return 0;
  return previousHandler ? previousHandler(display, error) : 0;
}

[[noreturn]] int ConnectionLost(Display*) {
  // Xlib cannot go on after this and would print its own lines and exit through
  // the atexit handlers, which may wait for a server that is gone.
  const char* name = std::getenv("DISPLAY");
  SayOnStderr(DeviceConfiguration().names.program, "the connection to the display %s was lost\n",
              name && *name ? name : "(unknown)");
  std::fflush(stderr);
  _exit(1);
}

// SDL loads Xlib itself; we only borrow the copy it already has, so the program
// needs no link to Xlib and runs unchanged on a display that is not X.
template <typename Call>
Call Borrow(const char* name) {
  // SDL keeps its own reference when this one goes.
  const RuntimeLibrary xlib("libX11.so.6", RuntimeLibrary::Load::OnlyIfLoaded);
  Call call;
  xlib.Find(call, name);
  return call;
}

}  // namespace

void InstallX11ErrorFilter() {
  // Xlib may be unloaded at shutdown and a fresh copy loaded at the next start, so
  // the handlers are installed at every start, never chained to themselves.
  forgottenWindow = 0;
  if (auto setHandler = Borrow<XErrorHandler (*)(XErrorHandler)>("XSetErrorHandler")) {
    XErrorHandler previous = setHandler(FilterErrors);
    if (previous != FilterErrors) previousHandler = previous;
  }
  if (auto setIoHandler = Borrow<XIOErrorHandler (*)(XIOErrorHandler)>("XSetIOErrorHandler"))
    setIoHandler(ConnectionLost);
}

void X11ErrorFilterForgetWindow(unsigned long window) { forgottenWindow = window; }

void X11MakeTopLevel(void* display, unsigned long window) {
  auto deleteProperty = Borrow<int (*)(Display*, Window, Atom)>("XDeleteProperty");
  if (display && window && deleteProperty)
    deleteProperty(static_cast<Display*>(display), window, XA_WM_TRANSIENT_FOR);
}

unsigned long X11NextRequest(void* display) { return NextRequest(static_cast<Display*>(display)); }

int X11KeycodeOf(void* display, unsigned long keysym) {
  auto keycodeOf = Borrow<KeyCode (*)(Display*, KeySym)>("XKeysymToKeycode");
  return display && keycodeOf ? keycodeOf(static_cast<Display*>(display), keysym) : 0;
}
