// Another X program, as the window tests need one that xclip and xdotool are not:
//   x11peer silent SELECTION      owns the selection and never answers a request;
//                                 prints "owned", and "lost" (then ends) if it is taken
//   x11peer owner SELECTION       prints the selection's owner window, 0 for none
//   x11peer drop WINDOW TYPE TEXT drags TEXT of the type (text/plain, text/uri-list)
//                                 onto the window by XDND and drops it; prints
//                                 "accepted" or "refused" with what the target said
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

Atom Intern(Display* display, const char* name) { return XInternAtom(display, name, False); }

void Say(const char* what) {
  std::printf("%s\n", what);
  std::fflush(stdout);
}

int Silent(Display* display, Atom selection) {
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, selection, window, CurrentTime);
  if (XGetSelectionOwner(display, selection) != window) return 1;
  Say("owned");
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == SelectionClear) {
      Say("lost");
      return 0;
    }
  }
}

void SendClient(Display* display, Window to, Atom type, long l0, long l1, long l2, long l3,
                long l4) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = to;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  const long data[] = {l0, l1, l2, l3, l4};
  for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
  XSendEvent(display, to, False, NoEventMask, &event);
  XFlush(display);
}

// The source's side of XDND version 5: enter, one position, and the drop once the
// target says it accepts; the data is served when the target asks for it.
int Drop(Display* display, Window target, const char* typeName, const std::string& text) {
  const Atom aware = Intern(display, "XdndAware"), enter = Intern(display, "XdndEnter"),
             position = Intern(display, "XdndPosition"), status = Intern(display, "XdndStatus"),
             drop = Intern(display, "XdndDrop"), finished = Intern(display, "XdndFinished"),
             leave = Intern(display, "XdndLeave"), selection = Intern(display, "XdndSelection"),
             copy = Intern(display, "XdndActionCopy"), type = Intern(display, typeName);
  Atom kind = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* version = nullptr;
  XGetWindowProperty(display, target, aware, 0, 1, False, XA_ATOM, &kind, &format, &count, &after,
                     &version);
  if (!version) {
    Say("not aware");
    return 1;
  }
  XFree(version);
  Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, selection, source, CurrentTime);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, target, &attributes);
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display, target, DefaultRootWindow(display), attributes.width / 2,
                        attributes.height / 2, &x, &y, &child);
  SendClient(display, target, enter, long(source), 5L << 24, long(type), 0, 0);
  SendClient(display, target, position, long(source), 0, (long(x) << 16) | y, CurrentTime,
             long(copy));
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == ClientMessage && event.xclient.message_type == status) {
      if (!(event.xclient.data.l[1] & 1)) {
        SendClient(display, target, leave, long(source), 0, 0, 0, 0);
        Say("refused");
        return 0;
      }
      SendClient(display, target, drop, long(source), 0, CurrentTime, 0, 0);
    } else if (event.type == SelectionRequest) {
      const XSelectionRequestEvent& request = event.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = request.requestor;
      reply.xselection.selection = request.selection;
      reply.xselection.target = request.target;
      reply.xselection.time = request.time;
      reply.xselection.property = None;
      if (request.target == type) {
        XChangeProperty(display, request.requestor, request.property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
        reply.xselection.property = request.property;
      }
      XSendEvent(display, request.requestor, False, NoEventMask, &reply);
      XFlush(display);
    } else if (event.type == ClientMessage && event.xclient.message_type == finished) {
      Say("accepted");
      return 0;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (!display || argc < 3) return 2;
  const std::string mode = argv[1];
  if (mode == "silent") return Silent(display, Intern(display, argv[2]));
  if (mode == "owner") {
    std::printf("%lu\n", XGetSelectionOwner(display, Intern(display, argv[2])));
    return 0;
  }
  if (mode == "drop" && argc == 5)
    return Drop(display, Window(std::strtoul(argv[2], nullptr, 0)), argv[3], argv[4]);
  return 2;
}
