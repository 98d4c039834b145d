// libwayland-client as the desktop host uses it beside SDL: opened at run time, not
// linked, so a desktop on X never loads it for us, and on Wayland it is the copy
// SDL opened itself. The protocol's requests are made through marshalFlags, as the
// library's own header does.
#pragma once

#include <wayland-client-core.h>
#include <wayland-client-protocol.h>

#include <optional>

#include "platform/core/src/RuntimeLibrary.h"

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

  WaylandClient() = default;
  WaylandClient(const WaylandClient&) = delete;
  WaylandClient& operator=(const WaylandClient&) = delete;

  // False when the library or one of its calls is missing.
  bool Open();

  // wl_display_get_registry on a display or a wrapper of it.
  wl_proxy* GetRegistry(void* display) const;

 private:
  std::optional<RuntimeLibrary> library_;
};
