/*
 * Describes the xdg-shell, xdg-decoration and primary selection protocols in the tables by which
 * libwayland encodes requests and decodes events. A message's place in its array is its opcode, so
 * the order must match the header's enumerations and listener structs. In a signature each letter
 * is one argument: n a new object's id, o an object, u and i integers, s a string, a an array, h a
 * file descriptor. A question mark lets the next argument be null, and a leading digit is the
 * version that brought the message.
 */
#include "platform/hosts/src/wayland/WaylandProtocols.h"

namespace {

// The interfaces of arguments matter to libwayland only for objects an event makes:
// only the primary selection's offer is one; every other argument's is left unnamed.
const wl_interface* NoTypes[8] = {};
// libwayland makes the proxy for data_offer's new id from this entry. Only the address is taken,
// so the description itself may be defined further down.
const wl_interface* OfferType[] = {&PrimarySelectionOfferInterface};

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

// Counted from 0, set_max_size is 7, as XdgToplevelSetMaxSize has it; without the resize entry,
// opcode 7 would send set_min_size.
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
// XdgToplevelListener has slots for the first two only. The others came with versions 4 and 5,
// which an object bound at XdgWmBaseVersion, 3, is not sent.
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

// Here destroy comes last, at 2, and in the device, offer and source tables at 1; the xdg tables
// have it at 0.
const wl_message PrimaryManagerRequests[] = {
    {"create_source", "n", NoTypes},
    {"get_device", "no", NoTypes},
    {"destroy", "", NoTypes},
};
const wl_message PrimaryDeviceRequests[] = {
    {"set_selection", "?ou", NoTypes},
    {"destroy", "", NoTypes},
};
const wl_message PrimaryDeviceEvents[] = {
    {"data_offer", "n", OfferType},
    {"selection", "?o", OfferType},
};
const wl_message PrimaryOfferRequests[] = {
    {"receive", "sh", NoTypes},
    {"destroy", "", NoTypes},
};
const wl_message PrimaryOfferEvents[] = {{"offer", "s", NoTypes}};
const wl_message PrimarySourceRequests[] = {
    {"offer", "s", NoTypes},
    {"destroy", "", NoTypes},
};
const wl_message PrimarySourceEvents[] = {
    {"send", "sh", NoTypes},
    {"cancelled", "", NoTypes},
};

// Takes the length from the array's type, so a table and its count cannot drift apart.
template <size_t N>
constexpr int Count(const wl_message (&)[N]) {
  return int(N);
}

}  // namespace

// The header's extern declarations give these const objects external linkage; without them each
// would be private to this translation unit. The 5 is the highest version described, and the bind
// settles the one spoken.
const wl_interface XdgWmBaseInterface{
    "xdg_wm_base", 5, Count(WmBaseRequests), WmBaseRequests, Count(WmBaseEvents), WmBaseEvents};
const wl_interface XdgSurfaceInterface{
    "xdg_surface", 5, Count(SurfaceRequests), SurfaceRequests, Count(SurfaceEvents), SurfaceEvents};
const wl_interface XdgToplevelInterface{"xdg_toplevel",          5,
                                        Count(ToplevelRequests), ToplevelRequests,
                                        Count(ToplevelEvents),   ToplevelEvents};
// The manager has no events, hence the zero count and the null table.
const wl_interface XdgDecorationManagerInterface{
    "zxdg_decoration_manager_v1", 1, Count(DecorationManagerRequests),
    DecorationManagerRequests,    0, nullptr};
const wl_interface XdgToplevelDecorationInterface{
    "zxdg_toplevel_decoration_v1",     1,
    Count(ToplevelDecorationRequests), ToplevelDecorationRequests,
    Count(ToplevelDecorationEvents),   ToplevelDecorationEvents};
const wl_interface PrimarySelectionManagerInterface{"zwp_primary_selection_device_manager_v1",
                                                    1,
                                                    Count(PrimaryManagerRequests),
                                                    PrimaryManagerRequests,
                                                    0,
                                                    nullptr};
const wl_interface PrimarySelectionDeviceInterface{
    "zwp_primary_selection_device_v1", 1,
    Count(PrimaryDeviceRequests),      PrimaryDeviceRequests,
    Count(PrimaryDeviceEvents),        PrimaryDeviceEvents};
const wl_interface PrimarySelectionSourceInterface{
    "zwp_primary_selection_source_v1", 1,
    Count(PrimarySourceRequests),      PrimarySourceRequests,
    Count(PrimarySourceEvents),        PrimarySourceEvents};
const wl_interface PrimarySelectionOfferInterface{
    "zwp_primary_selection_offer_v1", 1,
    Count(PrimaryOfferRequests),      PrimaryOfferRequests,
    Count(PrimaryOfferEvents),        PrimaryOfferEvents};
