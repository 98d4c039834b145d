/*
 * Draws each frame into fresh shared memory and hands it to the compositor. Present maps the
 * memory, paints the title bar and the scaled screen below it, wraps it in a buffer and commits
 * the surface. The buffer then waits in busy_ until Released destroys it, or the destructor does.
 */
#include "platform/hosts/src/wayland/WaylandSurface.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "platform/hosts/src/ScaledScreen.h"
#include "platform/hosts/src/wayland/WaylandFrame.h"

// The buffers' listener points at this object, so none may stay behind to call it.
WaylandSurface::~WaylandSurface() {
  for (wl_proxy* buffer : busy_) wl_.Destroy(buffer, WL_BUFFER_DESTROY);
}

void WaylandSurface::Released(void* data, wl_buffer* buffer) {
  auto* self = static_cast<WaylandSurface*>(data);
  auto* proxy = reinterpret_cast<wl_proxy*>(buffer);
  std::erase(self->busy_, proxy);
  self->wl_.Destroy(proxy, WL_BUFFER_DESTROY);
}

bool WaylandSurface::Present(const ScreenPixels& screen, int zoom, int bufferScale, int top,
                             bool active) {
  const int width = screen.width, height = screen.height;
  const int scale = zoom * bufferScale;
  if (width <= 0 || height <= 0 || zoom <= 0 || bufferScale <= 0) return false;
  // A 100 x 50 screen at zoom 2, buffer scale 2 and a bar of 10 points: scale 4, bar 20 pixels,
  // 400 x 220 in all, stride 1600, 352000 bytes.
  const int barHeight = top * bufferScale;
  const int shownWidth = width * scale, shownHeight = height * scale + barHeight;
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
  auto* picture = static_cast<uint8_t*>(mapped);
  if (barHeight > 0)
    WaylandFrame::Paint(reinterpret_cast<uint32_t*>(picture), size_t(shownWidth), shownWidth,
                        barHeight, bufferScale, active);
  DrawScaled(screen, RECT{0, 0, width, height}, scale, picture + size_t(barHeight) * size_t(stride),
             size_t(stride), 0);
  munmap(mapped, size);
  wl_proxy* pool =
      wl_.Request(shm_, WL_SHM_CREATE_POOL, wl_.shmPoolInterface, nullptr, fd, int32_t(size));
  // libwayland sends a duplicate of the descriptor, so ours can be closed whether or not the pool
  // was made.
  close(fd);
  if (!pool) return false;
  wl_proxy* buffer = wl_.Request(pool, WL_SHM_POOL_CREATE_BUFFER, wl_.bufferInterface, nullptr, 0,
                                 shownWidth, shownHeight, stride, uint32_t(WL_SHM_FORMAT_XRGB8888));
  // The buffer keeps the pool's memory alive, so the pool itself is not needed any longer.
  wl_.Destroy(pool, WL_SHM_POOL_DESTROY);
  if (!buffer) return false;
  static const wl_buffer_listener listener{Released};
  wl_.Listen(buffer, listener, this);
  busy_.push_back(buffer);
  if (wl_.getVersion(surface_) >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION)
    wl_.Request(surface_, WL_SURFACE_SET_BUFFER_SCALE, nullptr, int32_t(bufferScale));
  wl_.Request(surface_, WL_SURFACE_ATTACH, nullptr, buffer, 0, 0);
  // Damage is needed for the compositor to show the new content; the huge rectangle covers the
  // surface at any size.
  wl_.Request(surface_, WL_SURFACE_DAMAGE, nullptr, 0, 0, INT32_MAX, INT32_MAX);
  wl_.Request(surface_, WL_SURFACE_COMMIT, nullptr);
  wl_.flush(display_);
  return true;
}
