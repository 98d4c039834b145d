#include "platform/hosts/src/x11/X11Selection.h"
#include "platform/core/src/MonotonicClock.h"

#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/core/src/RuntimeLibrary.h"
#include "platform/Utf8.h"

namespace {

// The calls of Xlib the selections need, from the copy SDL already loaded: the
// program has no link to Xlib and runs unchanged on a display that is not X.
struct XlibCalls {
  decltype(&XInternAtoms) internAtoms = nullptr;
  decltype(&XCreateSimpleWindow) createSimpleWindow = nullptr;
  decltype(&XDestroyWindow) destroyWindow = nullptr;
  decltype(&XSetSelectionOwner) setSelectionOwner = nullptr;
  decltype(&XGetSelectionOwner) getSelectionOwner = nullptr;
  decltype(&XConvertSelection) convertSelection = nullptr;
  decltype(&XChangeProperty) changeProperty = nullptr;
  decltype(&XGetWindowProperty) getWindowProperty = nullptr;
  decltype(&XDeleteProperty) deleteProperty = nullptr;
  decltype(&XSendEvent) sendEvent = nullptr;
  decltype(&XFlush) flush = nullptr;
  decltype(&XFree) free = nullptr;
  decltype(&XMaxRequestSize) maxRequestSize = nullptr;

  bool Open() {
    // SDL keeps its own reference, so what is found stays valid while SDL runs.
    const RuntimeLibrary xlib("libX11.so.6", RuntimeLibrary::Load::OnlyIfLoaded);
    return xlib.Find(internAtoms, "XInternAtoms") &&
           xlib.Find(createSimpleWindow, "XCreateSimpleWindow") &&
           xlib.Find(destroyWindow, "XDestroyWindow") &&
           xlib.Find(setSelectionOwner, "XSetSelectionOwner") &&
           xlib.Find(getSelectionOwner, "XGetSelectionOwner") &&
           xlib.Find(convertSelection, "XConvertSelection") &&
           xlib.Find(changeProperty, "XChangeProperty") &&
           xlib.Find(getWindowProperty, "XGetWindowProperty") &&
           xlib.Find(deleteProperty, "XDeleteProperty") && xlib.Find(sendEvent, "XSendEvent") &&
           xlib.Find(flush, "XFlush") && xlib.Find(free, "XFree") &&
           xlib.Find(maxRequestSize, "XMaxRequestSize");
  }
};

// The atoms, in the order of their names below.
enum AtomId {
  Clipboard,
  Targets,
  Multiple,
  Utf8String,
  Text,
  AtomPair,
  ClipboardManager,
  SaveTargets,
  Received,  // the property of our window where a selection's text is delivered
  AtomCount
};
const char* const AtomNames[AtomCount] = {
    "CLIPBOARD", "TARGETS",           "MULTIPLE",     "UTF8_STRING",        "TEXT",
    "ATOM_PAIR", "CLIPBOARD_MANAGER", "SAVE_TARGETS", "_SELECTION_RECEIVED"};

// Latin-1, as STRING is: a character beyond it becomes '?'.
std::string ToLatin1(const std::string& utf8) {
  std::string out;
  for (char16_t unit : FromUtf8(utf8)) out += unit < 0x100 ? char(unit) : '?';
  return out;
}

std::string FromLatin1(const std::string& bytes) {
  std::string out;
  for (char byte : bytes) AppendUtf8(out, static_cast<unsigned char>(byte));
  return out;
}

bool IsLatin1(const std::string& utf8) {
  std::u16string text = FromUtf8(utf8);
  return std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x100; });
}

}  // namespace

struct X11Selection::State {
  XlibCalls x;
  Display* display = nullptr;
  Window window = 0;
  Atom atoms[AtomCount] = {};
  std::string offered[2];  // by Which
  // The answer to the request a read or the hand-over waits for.
  Atom awaitedSelection = 0, awaitedTarget = 0;
  bool answered = false;
  Atom answerProperty = 0;

  Atom SelectionAtom(Which which) const {
    return which == Which::Clipboard ? atoms[Clipboard] : XA_PRIMARY;
  }

  bool Owns(Which which) const {
    return x.getSelectionOwner(display, SelectionAtom(which)) == window;
  }

  // Asks the selection's owner for the target into our window's property and waits
  // for the answer at most until the deadline; the property the owner wrote, or 0.
  Atom Request(Atom selection, Atom target, Atom property, uint64_t deadline, const Pump& pump) {
    awaitedSelection = selection;
    awaitedTarget = target;
    answered = false;
    answerProperty = 0;
    x.convertSelection(display, selection, target, property, window, CurrentTime);
    x.flush(display);
    for (;;) {
      pump();
      uint64_t now = MonotonicMs();
      if (answered || now >= deadline) break;
      pollfd connection{ConnectionNumber(display), POLLIN, 0};
      poll(&connection, 1, int(std::min<uint64_t>(deadline - now, 10)));
    }
    awaitedSelection = 0;
    return answered ? answerProperty : 0;
  }

  // Takes the property off our window: its bytes and type, for 8-bit data only (a
  // text sent in pieces, INCR, is announced in 32 bits and is more than a paste reads).
  bool TakeProperty(Atom property, std::string* bytes, Atom* type) {
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (x.getWindowProperty(display, window, property, 0, x.maxRequestSize(display), True,
                            AnyPropertyType, type, &format, &count, &after, &data) != Success)
      return false;
    bool taken = data && format == 8;
    if (taken) bytes->assign(reinterpret_cast<const char*>(data), count);
    if (data) x.free(data);
    return taken;
  }

  // Writes the offered text of the selection as the target into the requestor's
  // property; false for a target not offered.
  bool Convert(Which which, Atom target, Window requestor, Atom property) {
    const std::string& text = offered[int(which)];
    auto put = [&](Atom type, int format, const void* data, size_t count) {
      x.changeProperty(display, requestor, property, type, format, PropModeReplace,
                       static_cast<const unsigned char*>(data), int(count));
      return true;
    };
    // Larger answers would need the incremental transfer; the calculator copies a
    // line of its display.
    const size_t most = size_t(x.maxRequestSize(display)) * 4 - 64;
    if (target == atoms[Targets]) {
      const Atom offers[] = {atoms[Targets], atoms[Multiple], atoms[Utf8String], XA_STRING,
                             atoms[Text]};
      return put(XA_ATOM, 32, offers, std::size(offers));
    }
    if (text.size() > most) return false;
    if (target == atoms[Utf8String] || (target == atoms[Text] && !IsLatin1(text)))
      return put(atoms[Utf8String], 8, text.data(), text.size());
    if (target == XA_STRING || target == atoms[Text]) {
      std::string latin1 = ToLatin1(text);
      return put(XA_STRING, 8, latin1.data(), latin1.size());
    }
    return false;
  }

  // MULTIPLE: the requestor's property lists target and property pairs; each is
  // converted, and a pair that cannot be has its property set to None.
  bool ConvertMultiple(Which which, Window requestor, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (x.getWindowProperty(display, requestor, property, 0, x.maxRequestSize(display), False,
                            atoms[AtomPair], &type, &format, &count, &after, &data) != Success ||
        !data)
      return false;
    std::vector<Atom> pairs(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + count);
    x.free(data);
    if (format != 32) return false;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
      if (pairs[i] == atoms[Multiple] || !Convert(which, pairs[i], requestor, pairs[i + 1]))
        pairs[i + 1] = None;
    }
    x.changeProperty(display, requestor, property, atoms[AtomPair], 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*>(pairs.data()), int(pairs.size()));
    return true;
  }

  void Answer(const XSelectionRequestEvent& request) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // A requestor of old names no property: the target's name is the property.
    Atom property = request.property ? request.property : request.target;
    const bool known = request.selection == atoms[Clipboard] || request.selection == XA_PRIMARY;
    const Which which = request.selection == XA_PRIMARY ? Which::Primary : Which::Clipboard;
    bool done = false;
    if (known && request.owner == window) {
      done = request.target == atoms[Multiple]
                 ? ConvertMultiple(which, request.requestor, property)
                 : Convert(which, request.target, request.requestor, property);
    }
    reply.xselection.property = done ? property : None;
    // A requestor gone meanwhile makes these fail with BadWindow, which the error
    // filter drops.
    x.sendEvent(display, request.requestor, False, NoEventMask, &reply);
    x.flush(display);
  }
};

X11Selection::X11Selection() : state_(std::make_unique<State>()) {}

X11Selection::~X11Selection() = default;

bool X11Selection::Open(void* display) {
  State& s = *state_;
  if (!display || !s.x.Open()) return false;
  s.display = static_cast<Display*>(display);
  if (!s.x.internAtoms(s.display, const_cast<char**>(AtomNames), AtomCount, False, s.atoms))
    return false;
  // Never mapped: a window only to own selections and receive what is asked of them.
  s.window = s.x.createSimpleWindow(s.display, DefaultRootWindow(s.display), 0, 0, 1, 1, 0, 0, 0);
  if (!s.window) return false;
  s.x.flush(s.display);
  return true;
}

bool X11Selection::IsOpen() const { return state_->window != 0; }

void X11Selection::Close(const Pump& pump) {
  State& s = *state_;
  if (!s.window) return;
  if (!s.offered[int(Which::Clipboard)].empty() && s.Owns(Which::Clipboard) &&
      s.x.getSelectionOwner(s.display, s.atoms[ClipboardManager]) != None) {
    // The targets worth keeping, on the property the manager is asked to read.
    const Atom saved[] = {s.atoms[Utf8String], XA_STRING, s.atoms[Text]};
    s.x.changeProperty(s.display, s.window, s.atoms[Received], XA_ATOM, 32, PropModeReplace,
                       reinterpret_cast<const unsigned char*>(saved), int(std::size(saved)));
    s.Request(s.atoms[ClipboardManager], s.atoms[SaveTargets], s.atoms[Received],
              MonotonicMs() + HandOverTimeoutMs, pump);
  }
  s.x.destroyWindow(s.display, s.window);
  s.x.flush(s.display);
  s.window = 0;
  s.offered[0].clear();
  s.offered[1].clear();
}

bool X11Selection::Handle(const _XEvent& event) {
  State& s = *state_;
  if (!s.window || event.xany.window != s.window) return false;
  switch (event.type) {
    case SelectionRequest: s.Answer(event.xselectionrequest); break;
    case SelectionClear:
      s.offered[int(event.xselectionclear.selection == XA_PRIMARY ? Which::Primary
                                                                  : Which::Clipboard)]
          .clear();
      break;
    case SelectionNotify:
      if (event.xselection.selection == s.awaitedSelection &&
          event.xselection.target == s.awaitedTarget) {
        s.answered = true;
        s.answerProperty = event.xselection.property;
      }
      break;
    default: break;
  }
  return true;
}

void X11Selection::Offer(Which which, const std::string& text) {
  State& s = *state_;
  if (!s.window) return;
  s.offered[int(which)] = text;
  s.x.setSelectionOwner(s.display, s.SelectionAtom(which), s.window, CurrentTime);
  s.x.flush(s.display);
}

std::optional<std::string> X11Selection::Read(Which which, const Pump& pump) {
  State& s = *state_;
  if (!s.window) return std::nullopt;
  const Atom selection = s.SelectionAtom(which);
  const Window owner = s.x.getSelectionOwner(s.display, selection);
  if (owner == None) return std::nullopt;
  if (owner == s.window) return s.offered[int(which)];
  // UTF-8 first; an owner that offers no UTF-8 may still offer Latin-1, in the time
  // that is left.
  const uint64_t deadline = MonotonicMs() + ReadTimeoutMs;
  for (Atom target : {s.atoms[Utf8String], XA_STRING}) {
    s.x.deleteProperty(s.display, s.window, s.atoms[Received]);
    Atom property = s.Request(selection, target, s.atoms[Received], deadline, pump);
    if (!property) {
      if (!s.answered) return std::nullopt;  // no answer in time: never asked again
      continue;
    }
    std::string bytes;
    Atom type = 0;
    if (!s.TakeProperty(property, &bytes, &type)) return std::nullopt;
    return type == XA_STRING ? FromLatin1(bytes) : bytes;
  }
  return std::nullopt;
}
