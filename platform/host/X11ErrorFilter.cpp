#include "platform/host/X11ErrorFilter.h"

#include <dlfcn.h>

#include <X11/Xlib.h>

namespace {

XErrorHandler previousHandler = nullptr;

int FilterErrors(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  return previousHandler ? previousHandler(display, error) : 0;
}

}  // namespace

void InstallX11ErrorFilter() {
  // SDL loads Xlib itself; we only borrow the copy it already has, so the program
  // needs no link to Xlib and runs unchanged on a display that is not X.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return;
  using SetHandler = XErrorHandler (*)(XErrorHandler);
  auto setHandler = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"));
  // SDL may unload Xlib at shutdown and load a fresh copy at the next start, so
  // the filter is installed at every start, never chained to itself.
  if (setHandler) {
    XErrorHandler previous = setHandler(FilterErrors);
    if (previous != FilterErrors) previousHandler = previous;
  }
  dlclose(xlib);
}
