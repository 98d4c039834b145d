// SDL's video, started on the driver that can show the device: a display is needed,
// SDL's invisible drivers are never settled for, and a Wayland compositor without a
// seat, or a socket no compositor answers on, gives way to the X display when there
// is one.
#pragma once

#include <string>

// Sets SDL's hints and starts its video; false with a line on stderr when there is
// no display to run on.
bool StartVideo();
// Whether the user named the video driver (SDL_VIDEODRIVER) rather than leaving it to us.
bool VideoDriverRequested();
// Says that no display was found (with SDL's reason, when there is one); false.
bool NoDisplay(const std::string& reason);
