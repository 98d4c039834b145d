// SDL's video, started on the driver that can show the device: a display is needed,
// SDL's invisible drivers are never settled for, and a Wayland compositor without a
// seat, or a socket no compositor answers on, gives way to the X display when there
// is one.
#pragma once

#include <string>

enum class VideoStart {
  Failed,   // no display to run on (said on stderr)
  Sdl,      // SDL's video is up on its driver
  Wayland,  // a Wayland compositor with a seat: our own window; SDL only for its events
};
// Sets SDL's hints and starts SDL: its video, or only its events for a Wayland
// window of our own (platform/hosts/src/wayland/WaylandWindow.h).
VideoStart StartVideo();
// Whether the user named the video driver (SDL_VIDEODRIVER) rather than leaving it to us.
bool VideoDriverRequested();
// Says that no display was found (with SDL's reason, when there is one); false.
bool NoDisplay(const std::string& reason);
