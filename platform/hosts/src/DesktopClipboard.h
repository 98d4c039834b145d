// The desktop's clipboard and, as X programs have it, its primary selection. On X
// both are the host's own (platform/hosts/src/x11/X11Selection.h): SDL's would take a
// selection from an owner that does not answer, and leave what was copied on the root
// window at quit. On Wayland they are our window's; elsewhere SDL's, through its
// video (which must be up).
// Texts are UTF-16 here and UTF-8 on the desktop.
#pragma once

#include <optional>
#include <string>

#include "platform/hosts/src/x11/X11Selection.h"

class WaylandWindow;

class DesktopClipboard {
 public:
  // On X, on the window's display connection from now on; the pump runs while a
  // read waits for another program's answer.
  void UseX11(void* display, X11Selection::Pump waiting);
  void UseWayland(WaylandWindow* window) { wayland_ = window; }
  // True when the X event was the selections' own: nothing else needs to see it.
  bool Handle(const _XEvent& event) { return x11_.Handle(event); }

  // False when the clipboard holds no text.
  bool Read(std::u16string& text);
  // Offered for a middle click too, as X programs do; not every display has it.
  bool Write(const std::u16string& text);
  // The primary selection now (empty when there is none).
  std::u16string Primary();
  // At the end, before the video goes: what was copied goes to a clipboard manager
  // on X (waiting at most X11Selection::HandOverTimeoutMs), then both selections.
  void Close();

 private:
  std::optional<std::string> ReadSelection(X11Selection::Which which);

  X11Selection x11_;
  X11Selection::Pump waiting_;
  WaylandWindow* wayland_ = nullptr;
};
