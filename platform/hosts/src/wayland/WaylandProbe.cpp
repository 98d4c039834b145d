#include "platform/hosts/src/wayland/WaylandProbe.h"

#include <poll.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/core/src/MonotonicClock.h"
#include "platform/hosts/src/wayland/WaylandClient.h"

namespace {

// A compositor answers a round trip at once; one that has not after this long never
// will (a peer that accepted and stays silent), and the start must not wait on it.
constexpr int AnswerMs = 1000;

void NoteGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, "wl_seat") == 0) *static_cast<bool*>(data) = true;
}

void NoteGlobalRemoved(void*, wl_registry*, uint32_t) {}

void NoteDone(void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }

// Reads and dispatches events until *done or the deadline; false on a deadline
// passed, a peer gone or a protocol error (garbage from a socket that is no
// compositor's).
bool DispatchUntil(const WaylandClient& wl, wl_display* display, const bool* done,
                   int64_t deadlineMs) {
  while (!*done) {
    while (wl.prepareRead(display) != 0)
      if (wl.dispatchPending(display) < 0) return false;
    if (*done) {
      wl.cancelRead(display);
      break;
    }
    if (wl.flush(display) < 0 && errno != EAGAIN) {
      wl.cancelRead(display);
      return false;
    }
    const int64_t left = deadlineMs - int64_t(MonotonicMs());
    pollfd p{wl.getFd(display), POLLIN, 0};
    int ready = left > 0 ? poll(&p, 1, int(left)) : 0;
    if (ready < 0 && errno == EINTR) {
      wl.cancelRead(display);
      continue;
    }
    if (ready <= 0) {
      wl.cancelRead(display);
      return false;
    }
    if (wl.readEvents(display) < 0 || wl.dispatchPending(display) < 0) return false;
  }
  return true;
}

}  // namespace

WaylandSeat ProbeWaylandSeat() {
  WaylandClient wl;
  wl_display* display = wl.Open() ? wl.connect(nullptr) : nullptr;
  if (!display) return WaylandSeat::Unreachable;
  wl_proxy* registry = wl.GetRegistry(display);
  auto* proxy = reinterpret_cast<wl_proxy*>(display);
  wl_proxy* sync = wl.marshalFlags(proxy, WL_DISPLAY_SYNC, wl.callbackInterface,
                                   wl.getVersion(proxy), 0, nullptr);
  static const wl_registry_listener registryListener{NoteGlobal, NoteGlobalRemoved};
  static const wl_callback_listener syncListener{NoteDone};
  bool seat = false;
  bool answered = false;
  if (registry && sync) {
    wl.addListener(
        registry,
        reinterpret_cast<void (**)(void)>(const_cast<wl_registry_listener*>(&registryListener)),
        &seat);
    bool done = false;
    wl.addListener(
        sync, reinterpret_cast<void (**)(void)>(const_cast<wl_callback_listener*>(&syncListener)),
        &done);
    // Every global is announced before the compositor answers the sync.
    answered = DispatchUntil(wl, display, &done, int64_t(MonotonicMs()) + AnswerMs);
  }
  if (sync) wl.destroy(sync);
  if (registry) wl.destroy(registry);
  wl.disconnect(display);
  if (!answered) return WaylandSeat::Unreachable;
  return seat ? WaylandSeat::Present : WaylandSeat::Absent;
}
