/*
 * Puts frames into the Wayland surface of an SDL window through shared memory. Attach takes the
 * display and surface from SDL and binds wl_shm on a private event queue. Objects made from one
 * another inherit that queue: registry, wl_shm, pool, buffer. Present makes a new buffer for each
 * frame and lists it in busy_ until the compositor's release event, dispatched at the next
 * Present, lets Released destroy it.
 */
#include "platform/hosts/src/WaylandSurface.h"

#include "platform/hosts/src/ScaledScreen.h"

// Here, not in the host: the window system's headers this pulls in redefine
// compiler feature tests that the host's own code relies on.
#include <SDL.h>
#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// What the registry listener works on during Attach's round trip; it lives on Attach's stack, so
// the registry must be gone before Attach returns.
struct Found {
  const WaylandClient* wl;
  wl_proxy* registry;
  wl_proxy* shm = nullptr;
};

void NoteGlobal(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t) {
  auto* found = static_cast<Found*>(data);
  // Only the first wl_shm is bound; a second would overwrite the pointer and leak the first proxy.
  if (found->shm || std::strcmp(interface, "wl_shm") != 0) return;
  const WaylandClient& wl = *found->wl;
  // wl_registry_bind, version 1: XRGB8888 is always there.
  found->shm = wl.marshalFlags(found->registry, WL_REGISTRY_BIND, wl.shmInterface, 1, 0, name,
                               wl.shmInterface->name, 1u, nullptr);
}

void NoteGlobalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener RegistryListener{NoteGlobal, NoteGlobalRemoved};

}  // namespace

std::unique_ptr<WaylandSurface> WaylandSurface::Attach(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads this version to know the layout of the struct, so it must be set before the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return nullptr;
  wl_display* display = info.info.wl.display;
  wl_surface* surface = info.info.wl.surface;
  std::unique_ptr<WaylandSurface> attached(new WaylandSurface);
  WaylandClient& wl = attached->wl_;
  if (!display || !surface || !wl.Open()) return nullptr;
  // Set only once Open has succeeded: the destructor calls through wl_ for each member that is not
  // null, and so also cleans up after the early returns below.
  attached->display_ = display;
  attached->surface_ = surface;
  attached->queue_ = wl.createQueue(display);
  if (!attached->queue_) return nullptr;
  // The registry is made on a wrapper already on our queue, so none of its events
  // can reach SDL's queue first.
  auto* wrapper = static_cast<wl_proxy*>(wl.createWrapper(display));
  if (!wrapper) return nullptr;
  wl.setQueue(wrapper, attached->queue_);
  wl_proxy* registry = wl.GetRegistry(wrapper);
  wl.destroyWrapper(wrapper);
  if (!registry) return nullptr;
  Found found{&wl, registry};
  wl.addListener(
      registry,
      reinterpret_cast<void (**)(void)>(const_cast<wl_registry_listener*>(&RegistryListener)),
      &found);
  const bool answered = wl.roundtripQueue(display, attached->queue_) >= 0;
  attached->shm_ = found.shm;
  // Bound objects outlive the registry; its listener's data does not.
  wl.destroy(registry);
  if (!answered || !attached->shm_) return nullptr;
  return attached;
}

// Proxies go before the queue they are attached to. The flush sends the destroy requests, which
// would otherwise wait in the connection's buffer.
WaylandSurface::~WaylandSurface() {
  for (wl_proxy* buffer : busy_)
    wl_.marshalFlags(buffer, WL_BUFFER_DESTROY, nullptr, wl_.getVersion(buffer),
                     WL_MARSHAL_FLAG_DESTROY);
  if (shm_) wl_.destroy(shm_);
  if (display_) wl_.flush(display_);
  if (queue_) wl_.destroyQueue(queue_);
}

// Runs only from within dispatchQueuePending, once the compositor has stopped reading the buffer.
void WaylandSurface::Released(void* data, wl_buffer* buffer) {
  auto* self = static_cast<WaylandSurface*>(data);
  auto* proxy = reinterpret_cast<wl_proxy*>(buffer);
  std::erase(self->busy_, proxy);
  self->wl_.marshalFlags(proxy, WL_BUFFER_DESTROY, nullptr, self->wl_.getVersion(proxy),
                         WL_MARSHAL_FLAG_DESTROY);
}

bool WaylandSurface::Present(const ScreenPixels& screen, int scale) {
  const int width = screen.width, height = screen.height;
  // Buffers the compositor has let go of since the last frame.
  wl_.dispatchQueuePending(display_, queue_);
  if (width <= 0 || height <= 0 || scale <= 0) return false;
  // A 300 x 200 screen at scale 2 is shown as 600 x 400, with a stride of 2400 bytes and 960000
  // bytes in all.
  const int shownWidth = width * scale, shownHeight = height * scale;
  const int stride = shownWidth * 4;
  const size_t size = size_t(stride) * size_t(shownHeight);
  // A buffer per frame: the face changes at a key's pace, and a buffer the
  // compositor still shows is never written.
  int fd = memfd_create("frame", MFD_CLOEXEC);
  if (fd < 0) return false;
  void* mapped = ftruncate(fd, off_t(size)) == 0
                     ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                     : MAP_FAILED;
  if (mapped == MAP_FAILED) {
    close(fd);
    return false;
  }
  DrawScaled(screen, RECT{0, 0, width, height}, scale, static_cast<uint8_t*>(mapped),
             size_t(stride), 0);
  // Unmapping drops only our view; the pixels stay in the memory file, which the compositor maps
  // for itself.
  munmap(mapped, size);
  wl_proxy* pool = wl_.marshalFlags(shm_, WL_SHM_CREATE_POOL, wl_.shmPoolInterface,
                                    wl_.getVersion(shm_), 0, nullptr, fd, int32_t(size));
  // The library duplicates the descriptor when it queues the request, so ours can be closed before
  // the flush.
  close(fd);
  if (!pool) return false;
  wl_proxy* buffer = wl_.marshalFlags(pool, WL_SHM_POOL_CREATE_BUFFER, wl_.bufferInterface,
                                      wl_.getVersion(pool), 0, nullptr, 0, shownWidth, shownHeight,
                                      stride, uint32_t(WL_SHM_FORMAT_XRGB8888));
  // The buffer keeps the pool's memory alive, so the pool is not needed after this.
  wl_.marshalFlags(pool, WL_SHM_POOL_DESTROY, nullptr, wl_.getVersion(pool),
                   WL_MARSHAL_FLAG_DESTROY);
  if (!buffer) return false;
  static const wl_buffer_listener listener{Released};
  wl_.addListener(
      buffer, reinterpret_cast<void (**)(void)>(const_cast<wl_buffer_listener*>(&listener)), this);
  busy_.push_back(buffer);
  auto* surface = reinterpret_cast<wl_proxy*>(surface_);
  const uint32_t version = wl_.getVersion(surface);
  wl_.marshalFlags(surface, WL_SURFACE_ATTACH, nullptr, version, 0, buffer, 0, 0);
  // Damages the whole surface; the compositor clips the oversized rectangle.
  wl_.marshalFlags(surface, WL_SURFACE_DAMAGE, nullptr, version, 0, 0, 0, INT32_MAX, INT32_MAX);
  // Attach and damage are pending state that takes effect together at the commit.
  wl_.marshalFlags(surface, WL_SURFACE_COMMIT, nullptr, version, 0);
  wl_.flush(display_);
  return true;
}
