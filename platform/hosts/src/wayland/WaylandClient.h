// libwayland-client as the desktop host uses it: opened at run time, not linked, so a
// desktop on X never loads it for us. The protocol's requests are made through
// marshalFlags, as the library's own header does; Request and Destroy say the same
// with the object's own version.
#pragma once

#include <wayland-client-core.h>
#include <wayland-client-protocol.h>

#include <cstdint>
#include <optional>

#include "platform/core/src/RuntimeLibrary.h"

// A listener's place for an event this program does not follow.
template <typename... Args>
void WaylandIgnored(void*, Args...) {}

struct WaylandClient {
  decltype(&wl_display_connect) connect = nullptr;
  decltype(&wl_display_disconnect) disconnect = nullptr;
  decltype(&wl_display_roundtrip) roundtrip = nullptr;
  decltype(&wl_display_roundtrip_queue) roundtripQueue = nullptr;
  decltype(&wl_display_dispatch_queue_pending) dispatchQueuePending = nullptr;
  decltype(&wl_display_create_queue) createQueue = nullptr;
  decltype(&wl_event_queue_destroy) destroyQueue = nullptr;
  decltype(&wl_display_flush) flush = nullptr;
  decltype(&wl_display_get_fd) getFd = nullptr;
  decltype(&wl_display_get_error) getError = nullptr;
  decltype(&wl_display_prepare_read) prepareRead = nullptr;
  decltype(&wl_display_read_events) readEvents = nullptr;
  decltype(&wl_display_cancel_read) cancelRead = nullptr;
  decltype(&wl_display_dispatch_pending) dispatchPending = nullptr;
  decltype(&wl_proxy_marshal_flags) marshalFlags = nullptr;
  decltype(&wl_proxy_get_version) getVersion = nullptr;
  decltype(&wl_proxy_add_listener) addListener = nullptr;
  decltype(&wl_proxy_destroy) destroy = nullptr;
  decltype(&wl_proxy_create_wrapper) createWrapper = nullptr;
  decltype(&wl_proxy_wrapper_destroy) destroyWrapper = nullptr;
  decltype(&wl_proxy_set_queue) setQueue = nullptr;
  const wl_interface* registryInterface = nullptr;
  const wl_interface* callbackInterface = nullptr;
  const wl_interface* shmInterface = nullptr;
  const wl_interface* shmPoolInterface = nullptr;
  const wl_interface* bufferInterface = nullptr;
  const wl_interface* compositorInterface = nullptr;
  const wl_interface* surfaceInterface = nullptr;
  const wl_interface* seatInterface = nullptr;
  const wl_interface* pointerInterface = nullptr;
  const wl_interface* keyboardInterface = nullptr;
  const wl_interface* outputInterface = nullptr;
  const wl_interface* dataDeviceManagerInterface = nullptr;
  const wl_interface* dataDeviceInterface = nullptr;
  const wl_interface* dataSourceInterface = nullptr;
  const wl_interface* dataOfferInterface = nullptr;

  WaylandClient() = default;
  WaylandClient(const WaylandClient&) = delete;
  WaylandClient& operator=(const WaylandClient&) = delete;

  // False when the library or one of its calls is missing.
  bool Open();

  // wl_display_get_registry on a display or a wrapper of it.
  wl_proxy* GetRegistry(void* display) const;
  // wl_registry_bind of a global the registry announced, at most at version.
  wl_proxy* Bind(wl_proxy* registry, uint32_t name, const wl_interface* interface,
                 uint32_t version) const;

  // A request of the object; made is the interface of the object it makes, if any
  // (the new id's place among args is then null, as the protocol's header has it).
  template <typename... Args>
  wl_proxy* Request(void* object, uint32_t opcode, const wl_interface* made, Args... args) const {
    auto* proxy = static_cast<wl_proxy*>(object);
    return marshalFlags(proxy, opcode, made, getVersion(proxy), 0, args...);
  }
  // The object's destructor request, which also lets go of the proxy.
  void Destroy(void* object, uint32_t opcode) const {
    auto* proxy = static_cast<wl_proxy*>(object);
    marshalFlags(proxy, opcode, nullptr, getVersion(proxy), WL_MARSHAL_FLAG_DESTROY);
  }
  template <typename Listener>
  void Listen(void* object, const Listener& listener, void* data) const {
    addListener(static_cast<wl_proxy*>(object),
                reinterpret_cast<void (**)(void)>(const_cast<Listener*>(&listener)), data);
  }

 private:
  std::optional<RuntimeLibrary> library_;
};
