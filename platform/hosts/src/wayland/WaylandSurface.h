// The device screen into a Wayland surface through shared memory: a buffer per frame,
// and none written while the compositor still reads it.
#pragma once

#include <vector>

#include "platform/core/src/Host.h"
#include "platform/hosts/src/wayland/WaylandClient.h"

class WaylandSurface {
 public:
  WaylandSurface(const WaylandClient& wl, wl_display* display, wl_proxy* surface, wl_proxy* shm)
      : wl_(wl), display_(display), surface_(surface), shm_(shm) {}
  WaylandSurface(const WaylandSurface&) = delete;
  WaylandSurface& operator=(const WaylandSurface&) = delete;
  ~WaylandSurface();

  // Shows the screen, each pixel as a block of zoom x zoom points, on an output of
  // bufferScale pixels a point, below a title bar top points high (none for 0; the
  // bar looks active or not); commits the surface. False when no buffer could be made.
  bool Present(const ScreenPixels& screen, int zoom, int bufferScale, int top, bool active);

 private:
  static void Released(void* data, wl_buffer* buffer);

  const WaylandClient& wl_;
  wl_display* display_;
  wl_proxy* surface_;
  wl_proxy* shm_;
  std::vector<wl_proxy*> busy_;  // buffers the compositor still reads
};
