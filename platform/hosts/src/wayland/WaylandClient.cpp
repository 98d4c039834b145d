/*
 * Fills a table of libwayland-client's functions and interface descriptions at run time, and makes
 * the requests by which a client finds and binds the compositor's globals. Open must succeed
 * first, as every request goes through the pointers it finds. GetRegistry then gives the object
 * that announces globals, and Bind turns one announcement into a proxy.
 */
#include "platform/hosts/src/wayland/WaylandClient.h"

#include <algorithm>

bool WaylandClient::Open() {
  library_.emplace("libwayland-client.so.0", RuntimeLibrary::Load::Lazily);
  const RuntimeLibrary& library = *library_;
  auto find = [&library](auto& pointer, const char* name) { return library.Find(pointer, name); };
  // The chain stops at the first name not found and leaves the later pointers null, so after false
  // the table must not be used.
  return find(connect, "wl_display_connect") && find(disconnect, "wl_display_disconnect") &&
         find(roundtrip, "wl_display_roundtrip") &&
         find(roundtripQueue, "wl_display_roundtrip_queue") &&
         find(dispatchQueuePending, "wl_display_dispatch_queue_pending") &&
         find(createQueue, "wl_display_create_queue") &&
         find(destroyQueue, "wl_event_queue_destroy") && find(flush, "wl_display_flush") &&
         find(getFd, "wl_display_get_fd") && find(getError, "wl_display_get_error") &&
         find(prepareRead, "wl_display_prepare_read") &&
         find(readEvents, "wl_display_read_events") && find(cancelRead, "wl_display_cancel_read") &&
         find(dispatchPending, "wl_display_dispatch_pending") &&
         find(marshalFlags, "wl_proxy_marshal_flags") && find(getVersion, "wl_proxy_get_version") &&
         find(addListener, "wl_proxy_add_listener") && find(destroy, "wl_proxy_destroy") &&
         find(createWrapper, "wl_proxy_create_wrapper") &&
         find(destroyWrapper, "wl_proxy_wrapper_destroy") && find(setQueue, "wl_proxy_set_queue") &&
         find(registryInterface, "wl_registry_interface") &&
         find(callbackInterface, "wl_callback_interface") &&
         find(shmInterface, "wl_shm_interface") &&
         find(shmPoolInterface, "wl_shm_pool_interface") &&
         find(bufferInterface, "wl_buffer_interface") &&
         find(compositorInterface, "wl_compositor_interface") &&
         find(surfaceInterface, "wl_surface_interface") &&
         find(seatInterface, "wl_seat_interface") &&
         find(pointerInterface, "wl_pointer_interface") &&
         find(keyboardInterface, "wl_keyboard_interface") &&
         find(outputInterface, "wl_output_interface") &&
         find(dataDeviceManagerInterface, "wl_data_device_manager_interface") &&
         find(dataDeviceInterface, "wl_data_device_interface") &&
         find(dataSourceInterface, "wl_data_source_interface") &&
         find(dataOfferInterface, "wl_data_offer_interface");
}

wl_proxy* WaylandClient::GetRegistry(void* display) const {
  // The null keeps the new id's place. On a wrapper with its own queue, the registry's events go
  // to that queue.
  return Request(display, WL_DISPLAY_GET_REGISTRY, registryInterface, nullptr);
}

wl_proxy* WaylandClient::Bind(wl_proxy* registry, uint32_t name, const wl_interface* interface,
                              uint32_t version) const {
  // Asked for 9 where the description stops at 7, this binds at 7. The announced version is not
  // seen here, so the caller must not ask for more than it.
  const uint32_t bound = std::min(version, uint32_t(interface->version));
  // The protocol fixes no interface for a bind's new id, so the interface's name and version
  // travel with it; the first bound is the proxy's own version.
  return marshalFlags(registry, WL_REGISTRY_BIND, interface, bound, 0, name, interface->name, bound,
                      nullptr);
}
