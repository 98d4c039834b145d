// The names and numbers of AT-SPI2, the desktop's accessibility interface over
// D-Bus, as the bridge's two halves use them (platform/host/AtSpiBridge.h): its buses,
// paths and interfaces, roles and states (atspi-constants), and its offsets, which
// count characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace atspi {

inline constexpr char StatusBus[] = "org.a11y.Bus";
inline constexpr char StatusPath[] = "/org/a11y/bus";
inline constexpr char StatusInterface[] = "org.a11y.Status";
inline constexpr char RegistryBus[] = "org.a11y.atspi.Registry";
inline constexpr char RootPath[] = "/org/a11y/atspi/accessible/root";
inline constexpr char FramePath[] = "/org/a11y/atspi/accessible/frame";
inline constexpr char ObjectPathPrefix[] = "/org/a11y/atspi/accessible/";
inline constexpr char NullPath[] = "/org/a11y/atspi/null";
inline constexpr char CachePath[] = "/org/a11y/atspi/cache";
inline constexpr char DeviceControllerPath[] = "/org/a11y/atspi/registry/deviceeventcontroller";
inline constexpr char AccessibleInterface[] = "org.a11y.atspi.Accessible";
inline constexpr char ApplicationInterface[] = "org.a11y.atspi.Application";
inline constexpr char ComponentInterface[] = "org.a11y.atspi.Component";
inline constexpr char ActionInterface[] = "org.a11y.atspi.Action";
inline constexpr char TextInterface[] = "org.a11y.atspi.Text";
inline constexpr char ObjectEvents[] = "org.a11y.atspi.Event.Object";
inline constexpr char WindowEvents[] = "org.a11y.atspi.Event.Window";

enum Role : uint32_t {
  RoleFrame = 23,
  RoleMenu = 33,
  RoleMenuBar = 34,
  RoleMenuItem = 35,
  RolePushButton = 43,
  RoleText = 61,
  RoleToolTip = 64,
  RoleApplication = 75,
};
enum State : uint32_t {
  StateActive = 1,
  StateCheckable = 41,
  StateChecked = 4,
  StateEnabled = 8,
  StateFocusable = 11,
  StateFocused = 12,
  StateReadOnly = 43,
  StateSelectableText = 38,
  StateSensitive = 24,
  StateShowing = 25,
  StateSingleLine = 26,
  StateVisible = 30,
};
inline constexpr uint32_t ScreenCoordinates = 0;  // else relative to the window
inline constexpr uint32_t LayerWidget = 3, LayerWindow = 7;
inline constexpr uint32_t CharacterBoundary = 0;
inline constexpr uint32_t KeyPressed = 0, KeyReleased = 1;

// The path of the described object with that id.
inline std::string ObjectPath(int id) { return ObjectPathPrefix + std::to_string(id); }

// The start of each character of a UTF-8 text, and its end.
inline std::vector<size_t> CharacterStarts(const std::string& utf8) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < utf8.size(); ++i)
    if ((uint8_t(utf8[i]) & 0xC0) != 0x80) starts.push_back(i);
  starts.push_back(utf8.size());
  return starts;
}

}  // namespace atspi
