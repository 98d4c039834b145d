/*
 * Loads libwayland-client at run time and fills a table of function pointers and interface
 * descriptions from it. Open has to succeed before any of the pointers is used; GetRegistry then
 * builds its request from them.
 */
#include "platform/hosts/src/WaylandClient.h"

#include <dlfcn.h>

#include <type_traits>

WaylandClient::~WaylandClient() {
  if (library_) dlclose(library_);
}

bool WaylandClient::Open() {
  // RTLD_LOCAL keeps the library's symbols out of the lookup for libraries loaded later.
  library_ = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_LOCAL);
  if (!library_) return false;
  // The cast takes its type from the member being filled, so each pointer keeps the signature
  // declared in the header.
  auto find = [this](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library_, name));
    return function != nullptr;
  };
  auto interface = [this](const wl_interface*& found, const char* name) {
    found = static_cast<const wl_interface*>(dlsym(library_, name));
    return found != nullptr;
  };
  // The chain stops at the first name not found, leaving the later members null, so a false result
  // means the table is not to be used.
  return find(connect, "wl_display_connect") && find(disconnect, "wl_display_disconnect") &&
         find(roundtrip, "wl_display_roundtrip") &&
         find(roundtripQueue, "wl_display_roundtrip_queue") &&
         find(dispatchQueuePending, "wl_display_dispatch_queue_pending") &&
         find(createQueue, "wl_display_create_queue") &&
         find(destroyQueue, "wl_event_queue_destroy") && find(flush, "wl_display_flush") &&
         find(getFd, "wl_display_get_fd") && find(prepareRead, "wl_display_prepare_read") &&
         find(readEvents, "wl_display_read_events") && find(cancelRead, "wl_display_cancel_read") &&
         find(dispatchPending, "wl_display_dispatch_pending") &&
         find(marshalFlags, "wl_proxy_marshal_flags") && find(getVersion, "wl_proxy_get_version") &&
         find(addListener, "wl_proxy_add_listener") && find(destroy, "wl_proxy_destroy") &&
         find(createWrapper, "wl_proxy_create_wrapper") &&
         find(destroyWrapper, "wl_proxy_wrapper_destroy") && find(setQueue, "wl_proxy_set_queue") &&
         interface(registryInterface, "wl_registry_interface") &&
         interface(callbackInterface, "wl_callback_interface") &&
         interface(shmInterface, "wl_shm_interface") &&
         interface(shmPoolInterface, "wl_shm_pool_interface") &&
         interface(bufferInterface, "wl_buffer_interface");
}

// The null argument holds the place of the new object's id, which the library fills in. The new
// proxy inherits the queue of the one passed in, which is why a wrapper can steer the registry's
// events.
wl_proxy* WaylandClient::GetRegistry(void* display) const {
  auto* proxy = static_cast<wl_proxy*>(display);
  return marshalFlags(proxy, WL_DISPLAY_GET_REGISTRY, registryInterface, getVersion(proxy), 0,
                      nullptr);
}
