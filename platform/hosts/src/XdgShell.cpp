/*
 * Describes the xdg-shell and window decoration protocols to libwayland as constant tables. Each
 * interface at the end ties a protocol name and version to its arrays of requests and events.
 * libwayland knows a message by its index in the array, so the order of the entries is part of the
 * protocol and must not change.
 */
#include "platform/hosts/src/XdgShell.h"

namespace {

// The interfaces of arguments matter to libwayland only for objects an event makes,
// and these protocols' events make none: every argument's is left unnamed.
const wl_interface* NoTypes[8] = {};

// In a signature n is a new object, o an object, u and i are integers, s a string and a an array;
// ? lets the argument after it be null. The index is the opcode: pong goes out as 3.
const wl_message WmBaseRequests[] = {
    {"destroy", "", NoTypes},
    {"create_positioner", "n", NoTypes},
    {"get_xdg_surface", "no", NoTypes},
    {"pong", "u", NoTypes},
};
const wl_message WmBaseEvents[] = {{"ping", "u", NoTypes}};

const wl_message SurfaceRequests[] = {
    {"destroy", "", NoTypes},        {"get_toplevel", "n", NoTypes},
    {"get_popup", "n?oo", NoTypes},  {"set_window_geometry", "iiii", NoTypes},
    {"ack_configure", "u", NoTypes},
};
const wl_message SurfaceEvents[] = {{"configure", "u", NoTypes}};

const wl_message ToplevelRequests[] = {
    {"destroy", "", NoTypes},
    {"set_parent", "?o", NoTypes},
    {"set_title", "s", NoTypes},
    {"set_app_id", "s", NoTypes},
    {"show_window_menu", "ouii", NoTypes},
    {"move", "ou", NoTypes},
    {"resize", "ouu", NoTypes},
    {"set_max_size", "ii", NoTypes},
    {"set_min_size", "ii", NoTypes},
    {"set_maximized", "", NoTypes},
    {"unset_maximized", "", NoTypes},
    {"set_fullscreen", "?o", NoTypes},
    {"unset_fullscreen", "", NoTypes},
    {"set_minimized", "", NoTypes},
};
// A leading digit is the interface version that brought the message: 4 for configure_bounds, 5 for
// wm_capabilities, both within the 5 declared below.
const wl_message ToplevelEvents[] = {
    {"configure", "iia", NoTypes},
    {"close", "", NoTypes},
    {"configure_bounds", "4ii", NoTypes},
    {"wm_capabilities", "5a", NoTypes},
};

const wl_message DecorationManagerRequests[] = {
    {"destroy", "", NoTypes},
    {"get_toplevel_decoration", "no", NoTypes},
};
const wl_message ToplevelDecorationRequests[] = {
    {"destroy", "", NoTypes},
    {"set_mode", "u", NoTypes},
    {"unset_mode", "", NoTypes},
};
const wl_message ToplevelDecorationEvents[] = {{"configure", "u", NoTypes}};

// The length comes from the array's type, so a message added to a table is counted with no second
// edit.
template <size_t N>
constexpr int Count(const wl_message (&)[N]) {
  return int(N);
}

}  // namespace

const wl_interface XdgWmBaseInterface{
    "xdg_wm_base", 5, Count(WmBaseRequests), WmBaseRequests, Count(WmBaseEvents), WmBaseEvents};
const wl_interface XdgSurfaceInterface{
    "xdg_surface", 5, Count(SurfaceRequests), SurfaceRequests, Count(SurfaceEvents), SurfaceEvents};
const wl_interface XdgToplevelInterface{"xdg_toplevel",          5,
                                        Count(ToplevelRequests), ToplevelRequests,
                                        Count(ToplevelEvents),   ToplevelEvents};
// The manager sends no events, hence the count of 0 and the null table.
const wl_interface XdgDecorationManagerInterface{
    "zxdg_decoration_manager_v1", 1, Count(DecorationManagerRequests),
    DecorationManagerRequests,    0, nullptr};
const wl_interface XdgToplevelDecorationInterface{
    "zxdg_toplevel_decoration_v1",     1,
    Count(ToplevelDecorationRequests), ToplevelDecorationRequests,
    Count(ToplevelDecorationEvents),   ToplevelDecorationEvents};
