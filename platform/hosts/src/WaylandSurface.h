// The device screen straight into the Wayland surface of an SDL window, through
// shared memory. SDL 2 gives a Wayland window no framebuffer of its own, and its
// renderer would make an OpenGL context (about 37 MB and 50 ms more at start) to
// show a picture that needs none. SDL keeps the surface, its role and the input;
// this only fills it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/src/Host.h"
#include "platform/hosts/src/WaylandClient.h"

struct SDL_Window;

class WaylandSurface {
 public:
  // Null when the window is not on Wayland, the compositor offers no shared memory
  // or the library is missing.
  static std::unique_ptr<WaylandSurface> Attach(SDL_Window* window);
  WaylandSurface(const WaylandSurface&) = delete;
  WaylandSurface& operator=(const WaylandSurface&) = delete;
  // Before SDL closes the display: the objects made here go first.
  ~WaylandSurface();

  // Shows the screen, each pixel as a scale x scale block; false when no buffer
  // could be made.
  bool Present(const ScreenPixels& screen, int scale);

 private:
  WaylandSurface() = default;
  static void Released(void* data, wl_buffer* buffer);

  WaylandClient wl_;
  wl_display* display_ = nullptr;
  wl_surface* surface_ = nullptr;
  wl_event_queue* queue_ = nullptr;  // ours, so that SDL never dispatches our events
  wl_proxy* shm_ = nullptr;
  std::vector<wl_proxy*> busy_;  // buffers the compositor still reads
};
