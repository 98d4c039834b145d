// The protocols a desktop window speaks beside the core one, as libwayland reads
// them: xdg-shell (a top-level window, stable), xdg-decoration (whether the
// compositor draws the window's frame, unstable v1) and the primary selection
// (unstable v1). Written from their published descriptions; only what this program
// sends and hears is used, the rest is there because the opcodes count it.
#pragma once

#include <wayland-client-core.h>

extern const wl_interface XdgWmBaseInterface;
extern const wl_interface XdgSurfaceInterface;
extern const wl_interface XdgToplevelInterface;
extern const wl_interface XdgDecorationManagerInterface;
extern const wl_interface XdgToplevelDecorationInterface;

// Requests, by their opcodes.
enum : uint32_t { XdgWmBaseDestroy = 0, XdgWmBaseGetXdgSurface = 2, XdgWmBasePong = 3 };
enum : uint32_t {
  XdgSurfaceDestroy = 0,
  XdgSurfaceGetToplevel = 1,
  XdgSurfaceSetWindowGeometry = 3,
  XdgSurfaceAckConfigure = 4,
};
enum : uint32_t {
  XdgToplevelDestroy = 0,
  XdgToplevelSetTitle = 2,
  XdgToplevelSetAppId = 3,
  XdgToplevelShowWindowMenu = 4,
  XdgToplevelMove = 5,
  XdgToplevelSetMaxSize = 7,
  XdgToplevelSetMinSize = 8,
};
enum : uint32_t { XdgDecorationManagerDestroy = 0, XdgDecorationManagerGetToplevelDecoration = 1 };
enum : uint32_t { XdgToplevelDecorationDestroy = 0, XdgToplevelDecorationSetMode = 1 };
enum : uint32_t { XdgDecorationClientSide = 1, XdgDecorationServerSide = 2 };
enum : uint32_t { XdgToplevelStateActivated = 4 };

// Events, as listeners.
struct XdgWmBaseListener {
  void (*ping)(void* data, wl_proxy* base, uint32_t serial);
};
struct XdgSurfaceListener {
  void (*configure)(void* data, wl_proxy* surface, uint32_t serial);
};
struct XdgToplevelListener {
  void (*configure)(void* data, wl_proxy* toplevel, int32_t width, int32_t height,
                    wl_array* states);
  void (*close)(void* data, wl_proxy* toplevel);
};
struct XdgToplevelDecorationListener {
  void (*configure)(void* data, wl_proxy* decoration, uint32_t mode);
};

// The versions whose events the listeners above cover.
inline constexpr uint32_t XdgWmBaseVersion = 3, XdgDecorationVersion = 1;

// The primary selection (unstable v1): what was last selected, pasted by a middle click.
extern const wl_interface PrimarySelectionManagerInterface;
extern const wl_interface PrimarySelectionDeviceInterface;
extern const wl_interface PrimarySelectionSourceInterface;
extern const wl_interface PrimarySelectionOfferInterface;
enum : uint32_t {
  PrimarySelectionManagerCreateSource = 0,
  PrimarySelectionManagerGetDevice = 1,
  PrimarySelectionManagerDestroy = 2,
};
enum : uint32_t { PrimarySelectionDeviceSetSelection = 0, PrimarySelectionDeviceDestroy = 1 };
enum : uint32_t { PrimarySelectionOfferReceive = 0, PrimarySelectionOfferDestroy = 1 };
enum : uint32_t { PrimarySelectionSourceOffer = 0, PrimarySelectionSourceDestroy = 1 };
