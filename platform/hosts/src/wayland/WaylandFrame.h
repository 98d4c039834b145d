// The window's title bar where the compositor draws none (weston and GNOME leave
// that to each client): a plain bar above the device screen to move the window by,
// its menu on a right click, and a close button at its right end. The device's own
// top bar, just below, names the program; the bar needs no text of its own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace WaylandFrame {

inline constexpr int Height = 24;  // points, the close button as wide

enum class Part { Bar, Close };
// The part of the bar under x (points from its left) of a bar width points wide.
Part PartAt(int x, int width);

// Paints the bar into a picture width x height pixels (scale pixels a point),
// rows stride pixels apart; brighter while the window has the keyboard.
void Paint(uint32_t* pixels, size_t stride, int width, int height, int scale, bool active);

}  // namespace WaylandFrame
