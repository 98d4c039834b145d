// A Wayland window of our own, for the device screen: an xdg-shell top level filled
// through shared memory, with the seat's input turned into SDL events
// (platform/hosts/src/wayland/WaylandSeat.h) and the clipboard of the core protocol
// (WaylandSelection.h). The compositor draws the frame where it offers to
// (xdg-decoration); elsewhere the window has a title bar of its own (WaylandFrame.h).
// SDL's own Wayland window would bring OpenGL with it (Mesa and LLVM, about 60 MB)
// and libdecor's frame cairo, pango and GLib (about 8 MB), for pixels that need none.
//
// Only this thread talks to the compositor; another wakes the wait through WakeFd.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/src/Host.h"
#include "platform/hosts/src/wayland/WaylandClient.h"
#include "platform/hosts/src/wayland/WaylandProtocols.h"
#include "platform/hosts/src/wayland/WaylandSeat.h"
#include "platform/hosts/src/wayland/WaylandSelection.h"
#include "platform/hosts/src/wayland/WaylandSurface.h"

class WaylandWindow {
 public:
  // The compositor of WAYLAND_DISPLAY, with what a window needs (a compositor, shared
  // memory, a seat and xdg-shell); null when it or one of them is missing.
  static std::unique_ptr<WaylandWindow> Connect();
  WaylandWindow(const WaylandWindow&) = delete;
  WaylandWindow& operator=(const WaylandWindow&) = delete;
  ~WaylandWindow();

  // The first output's size in points, once the compositor told it.
  std::optional<SDL_Rect> OutputArea() const;

  // Makes the window (the device screen width x height points, not resizable) and
  // waits for the compositor to place it; it shows with the first Present. False
  // when it does not.
  bool Open(const std::string& title, const std::string& appId, int width, int height);
  void SetTitle(const std::string& title);
  void Resize(int width, int height);
  void Present(const ScreenPixels& screen);
  int Width() const { return width_; }
  int Height() const { return height_; }
  SDL_Point Pointer() const { return seat_->Pointer(); }

  // The clipboard and the primary selection; false, or none, where the compositor
  // has no such selection.
  bool Offer(WaylandSelection::Kind kind, const std::string& utf8);
  std::optional<std::string> Read(WaylandSelection::Kind kind);

  // Reads what the compositor sent and turns it into events, without waiting.
  void Pump() { Dispatch(0); }
  // Waits at most timeoutMs (-1: no limit) for the compositor, the held key's repeat,
  // a wake or a signal, unless SDL's queue already holds an event; then as Pump. A
  // compositor that went away, or broke the protocol, closes the window: an
  // SDL_WINDOWEVENT_CLOSE is queued once.
  void Wait(int timeoutMs);
  int WakeFd() const { return wake_; }

 private:
  WaylandWindow() = default;
  struct Output {
    wl_proxy* proxy;
    int width = 0, height = 0, scale = 1;
  };
  static const wl_registry_listener RegistryListener;
  static const XdgWmBaseListener ShellListener;
  static const XdgSurfaceListener SurfaceListener;
  static const XdgToplevelListener ToplevelListener;
  static const XdgToplevelDecorationListener DecorationListener;
  static const wl_output_listener OutputListener;
  static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version);
  static void OutputMode(void* data, wl_output* output, uint32_t flags, int32_t width,
                         int32_t height, int32_t);
  static void OutputScale(void* data, wl_output* output, int32_t factor);
  static void Ping(void* data, wl_proxy* base, uint32_t serial);
  static void SurfaceConfigure(void* data, wl_proxy* surface, uint32_t serial);
  static void ToplevelConfigure(void* data, wl_proxy*, int32_t, int32_t, wl_array* states);
  static void ToplevelClose(void* data, wl_proxy*);
  static void DecorationConfigure(void* data, wl_proxy*, uint32_t mode);

  bool Dispatch(int timeoutMs);
  bool Broke();
  void FramePress(int x, uint32_t button, bool pressed, uint32_t serial);
  void SetSize();
  int Top() const;  // the title bar's height, 0 where the compositor draws the frame
  Output* FindOutput(wl_output* output);
  WaylandSelection* SelectionOf(WaylandSelection::Kind kind) const;  // null where there is none
  int BufferScale() const;

  WaylandClient wl_;
  wl_display* display_ = nullptr;
  wl_proxy* registry_ = nullptr;
  wl_proxy* compositor_ = nullptr;
  wl_proxy* shm_ = nullptr;
  wl_proxy* dataManager_ = nullptr;
  wl_proxy* primaryManager_ = nullptr;
  std::vector<Output> outputs_;
  std::unique_ptr<WaylandSeat> seat_;
  std::unique_ptr<WaylandSelection> selection_, primary_;
  wl_proxy* shell_ = nullptr;        // xdg_wm_base
  wl_proxy* decorations_ = nullptr;  // zxdg_decoration_manager_v1, where offered
  wl_proxy* surface_ = nullptr;
  wl_proxy* xdgSurface_ = nullptr;
  wl_proxy* toplevel_ = nullptr;
  wl_proxy* decoration_ = nullptr;
  std::unique_ptr<WaylandSurface> pixels_;
  const ScreenPixels* shown_ = nullptr;  // the last screen presented, for a repaint
  int width_ = 0, height_ = 0;           // the device screen's points
  bool serverFrame_ = false;             // the compositor draws the frame
  bool active_ = false;                  // as the last configure said
  bool closePressed_ = false;
  bool configured_ = false;
  bool broken_ = false;
  int wake_ = -1;
};
