#include "platform/hosts/src/VideoDriver.h"

#include <SDL.h>
#include <strings.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/src/StderrLine.h"
#include "platform/DeviceConfig.h"
#include "platform/hosts/src/EmptyCompose.h"
#include "platform/hosts/src/wayland/WaylandProbe.h"
#include "platform/hosts/src/x11/X11ErrorFilter.h"

namespace {

bool HasEnv(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Whether SDL would try Wayland first: chosen here, or first in the user's list.
bool WaylandFirst(const char* only) {
  std::string_view drivers = only                        ? only
                             : HasEnv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER")
                                                         : "";
  std::string_view first = drivers.substr(0, drivers.find(','));
  return first.size() == 7 && strncasecmp(first.data(), "wayland", 7) == 0;
}

VideoStart NoSeat() {
  SayOnStderr(DeviceConfiguration().names.program,
              "the Wayland display has no seat (no keyboard or pointer); run with --headless "
              "to use it without a window\n");
  return VideoStart::Failed;
}

VideoStart NoCompositor() {
  SayOnStderr(DeviceConfiguration().names.program,
              "no Wayland compositor answers on $WAYLAND_DISPLAY; run with --headless to use "
              "it without a window\n");
  return VideoStart::Failed;
}

}  // namespace

bool NoDisplay(const std::string& reason) {
  std::string detail = reason.empty() ? "" : " (" + reason + ")";
  SayOnStderr(DeviceConfiguration().names.program,
              "no display was found%s; run with --headless to use it without a window\n",
              detail.c_str());
  return false;
}

bool VideoDriverRequested() { return HasEnv("SDL_VIDEODRIVER"); }

VideoStart StartVideo() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // SDL otherwise asks compositors to stop drawing while the window is shown (KWin
  // then turns compositing off for the whole desktop); a calculator needs nothing of it.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Without a display SDL would settle for its invisible "offscreen" driver, and
  // the Wayland library would complain on stderr first; neither helps a user.
  bool requested = HasEnv("SDL_VIDEODRIVER");
  if (!requested && !HasEnv("DISPLAY") && !HasEnv("WAYLAND_DISPLAY")) {
    NoDisplay("");
    return VideoStart::Failed;
  }
  const char* only = requested                    ? nullptr
                     : !HasEnv("WAYLAND_DISPLAY") ? "x11"
                     : !HasEnv("DISPLAY")         ? "wayland"
                                                  : nullptr;
  // A compositor without a seat (a headless one, say) has no one to give a window
  // to, a socket that is no compositor's nothing to show it, and the start must not
  // wait on one that never answers; X serves instead when there is one.
  bool overruled = false;
  const bool waylandFirst = WaylandFirst(only);
  if (WaylandSeat seat = waylandFirst ? ProbeWaylandSeat() : WaylandSeat::Present;
      seat != WaylandSeat::Present) {
    const char* why = seat == WaylandSeat::Absent
                          ? "the Wayland display has no seat"
                          : "no Wayland compositor answers on $WAYLAND_DISPLAY";
    if (!HasEnv("DISPLAY")) return seat == WaylandSeat::Absent ? NoSeat() : NoCompositor();
    // Only a user's own choice of Wayland gets here with an X display.
    SayOnStderr(DeviceConfiguration().names.program, "%s; using the X display\n", why);
    only = "x11";
    overruled = requested;
  } else if (waylandFirst) {
    // The window is ours: SDL's would bring OpenGL. SDL still gives its event queue
    // and its handlers of SIGTERM and SIGINT.
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
      NoDisplay(SDL_GetError());
      return VideoStart::Failed;
    }
    return VideoStart::Wayland;
  }
  if (only)
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, only,
                            overruled ? SDL_HINT_OVERRIDE : SDL_HINT_NORMAL);
  else
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  // Xlib's input method reads the locale's compose table at SDL_Init: 500 kB of text
  // and 9 ms under a UTF-8 locale, for sequences no key of the calculator needs.
  // Programs started later get the variable as it was.
  const std::string noCompose = EmptyComposeFile();
  const bool composeChosen = std::getenv("XCOMPOSEFILE") != nullptr || noCompose.empty();
  if (!composeChosen) setenv("XCOMPOSEFILE", noCompose.c_str(), 0);
  InstallX11ErrorFilter();  // before SDL's own, which calls it
  const int init = SDL_Init(SDL_INIT_VIDEO);
  if (!composeChosen) unsetenv("XCOMPOSEFILE");
  if (init != 0) {
    NoDisplay(SDL_GetError());
    return VideoStart::Failed;
  }
  return VideoStart::Sdl;
}
