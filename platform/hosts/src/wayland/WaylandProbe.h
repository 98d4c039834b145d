// Whether the Wayland compositor SDL would talk to has a seat (a keyboard and a
// pointer to give a window), asked before SDL starts: SDL's Wayland driver crashes
// inside SDL_Init on a compositor without one. What to do about it is the host's.
#pragma once

enum class WaylandSeat {
  Present,
  Absent,       // the compositor answered and offers no wl_seat
  Unreachable,  // no compositor at that socket (none, gone, garbage or no answer
                // within a second), or no libwayland-client to ask with
};

// One registry round trip with the compositor of WAYLAND_DISPLAY (or wayland-0),
// bounded in time.
WaylandSeat ProbeWaylandSeat();
