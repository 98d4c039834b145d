/*
 * Asks the default Wayland display whether it offers a seat, then drops the connection. The client
 * library is opened at run time and its entry points gathered in a table; one registry round trip
 * lets NoteGlobal raise a flag on the caller's stack. A failed load, connection or round trip
 * gives Unreachable, while Absent means the compositor answered without naming a seat.
 */
#include "platform/host/WaylandProbe.h"

#include <dlfcn.h>
#include <wayland-client-core.h>
#include <wayland-client-protocol.h>

#include <cstring>
#include <type_traits>

namespace {

// The library is opened, not linked: a desktop on X never loads it for this, and
// SDL opens its own reference to the same copy when it chooses Wayland.
struct WaylandClient {
  decltype(&wl_display_connect) connect = nullptr;
  decltype(&wl_display_disconnect) disconnect = nullptr;
  decltype(&wl_display_roundtrip) roundtrip = nullptr;
  decltype(&wl_proxy_marshal_flags) marshalFlags = nullptr;
  decltype(&wl_proxy_get_version) getVersion = nullptr;
  decltype(&wl_proxy_add_listener) addListener = nullptr;
  decltype(&wl_proxy_destroy) destroy = nullptr;
  const wl_interface* registryInterface = nullptr;

  bool Load(void* library) {
    // The cast takes its type from the member passed in, so each pointer keeps the signature the
    // Wayland header declares.
    auto find = [library](auto& function, const char* name) {
      function =
          reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
      return function != nullptr;
    };
    registryInterface = static_cast<const wl_interface*>(dlsym(library, "wl_registry_interface"));
    return find(connect, "wl_display_connect") && find(disconnect, "wl_display_disconnect") &&
           find(roundtrip, "wl_display_roundtrip") &&
           find(marshalFlags, "wl_proxy_marshal_flags") &&
           find(getVersion, "wl_proxy_get_version") && find(addListener, "wl_proxy_add_listener") &&
           find(destroy, "wl_proxy_destroy") && registryInterface;
  }
};

void NoteGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, "wl_seat") == 0) *static_cast<bool*>(data) = true;
}

// Must exist though it does nothing: libwayland aborts on an event whose listener slot is null.
void NoteGlobalRemoved(void*, wl_registry*, uint32_t) {}

}  // namespace

WaylandSeat ProbeWaylandSeat() {
  void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_LOCAL);
  if (!library) return WaylandSeat::Unreachable;
  WaylandClient wl;
  // A null name lets libwayland pick the display from the environment. After a partial Load
  // nothing in the table is called.
  wl_display* display = wl.Load(library) ? wl.connect(nullptr) : nullptr;
  if (!display) {
    dlclose(library);
    return WaylandSeat::Unreachable;
  }
  auto* proxy = reinterpret_cast<wl_proxy*>(display);
  // wl_display_get_registry and wl_registry_add_listener, spelled out: the header's
  // versions call the library directly.
  wl_proxy* registry = wl.marshalFlags(proxy, WL_DISPLAY_GET_REGISTRY, wl.registryInterface,
                                       wl.getVersion(proxy), 0, nullptr);
  // Static because libwayland keeps the pointer and does not copy the listener.
  static const wl_registry_listener listener{NoteGlobal, NoteGlobalRemoved};
  bool seat = false;
  bool answered = false;
  if (registry) {
    wl.addListener(registry,
                   reinterpret_cast<void (**)(void)>(const_cast<wl_registry_listener*>(&listener)),
                   &seat);
    // Every global is announced before the compositor answers the round trip.
    answered = wl.roundtrip(display) >= 0;
    wl.destroy(registry);
  }
  wl.disconnect(display);
  // Comes after the disconnect, since the table's pointers lead into this library.
  dlclose(library);
  // Tested first, so a seat noted before a failed round trip does not count.
  if (!answered) return WaylandSeat::Unreachable;
  return seat ? WaylandSeat::Present : WaylandSeat::Absent;
}
