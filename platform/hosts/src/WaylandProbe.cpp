/*
 * Finds out whether a Wayland compositor answers and offers a seat, over a short-lived connection
 * of its own. ProbeWaylandSeat lists the registry's globals in one round trip, during which
 * NoteGlobal sets a flag.
 */
#include "platform/hosts/src/WaylandProbe.h"

#include <cstring>

#include "platform/hosts/src/WaylandClient.h"

namespace {

void NoteGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, "wl_seat") == 0) *static_cast<bool*>(data) = true;
}

// Does nothing, but libwayland needs a handler for each event it dispatches.
void NoteGlobalRemoved(void*, wl_registry*, uint32_t) {}

}  // namespace

WaylandSeat ProbeWaylandSeat() {
  WaylandClient wl;
  wl_display* display = wl.Open() ? wl.connect(nullptr) : nullptr;
  if (!display) return WaylandSeat::Unreachable;
  wl_proxy* registry = wl.GetRegistry(display);
  // Static because libwayland keeps the pointer to the listener, not a copy.
  static const wl_registry_listener listener{NoteGlobal, NoteGlobalRemoved};
  bool seat = false;
  bool answered = false;
  if (registry) {
    wl.addListener(registry,
                   reinterpret_cast<void (**)(void)>(const_cast<wl_registry_listener*>(&listener)),
                   &seat);
    // Every global is announced before the compositor answers the round trip.
    answered = wl.roundtrip(display) >= 0;
    // The registry proxy belongs to the connection, so it goes before the disconnect.
    wl.destroy(registry);
  }
  wl.disconnect(display);
  if (!answered) return WaylandSeat::Unreachable;
  return seat ? WaylandSeat::Present : WaylandSeat::Absent;
}
