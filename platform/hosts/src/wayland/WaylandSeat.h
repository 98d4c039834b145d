// The keyboard and pointer of a Wayland window of our own, turned into the SDL events
// the desktop host reads from every window system alike: a key's press with SDL's key
// code and modifiers, the text it types, its release while a reader listens, the
// pointer's buttons and moves inside the window, the keyboard focus. The compositor
// sends the keymap (read with xkbcommon) and how fast a held key repeats; the repeat
// is ours, on a timer the window's wait watches.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/hosts/src/wayland/WaylandClient.h"
#include "platform/hosts/src/wayland/WaylandToolkit.h"

// Queues a window event (focus, close) as SDL's own would come.
void PushWindowEvent(Uint8 what);

class WaylandSeat {
 public:
  WaylandSeat(const WaylandClient& wl, wl_proxy* seat);
  WaylandSeat(const WaylandSeat&) = delete;
  WaylandSeat& operator=(const WaylandSeat&) = delete;
  ~WaylandSeat();

  // Input is taken only for the window's surface (libdecor's frame has surfaces of its
  // own); the pointer's picture is made through the compositor and shared memory.
  void Follow(wl_proxy* surface, wl_proxy* compositor, wl_proxy* shm) {
    window_ = surface;
    compositor_ = compositor;
    shm_ = shm;
  }
  // A press or release on the window's own title bar, the top points of the surface:
  // x in points, the kernel's button code. Nothing there reaches the program, and the
  // positions it gets are below the bar.
  using FramePress = std::function<void(int x, uint32_t button, bool pressed, uint32_t serial)>;
  void UseFrame(int top, FramePress press) {
    top_ = top;
    framePress_ = std::move(press);
  }
  wl_proxy* Seat() const { return seat_; }
  bool Focused() const { return focused_; }
  // Readable when the held key is due to repeat.
  int RepeatFd() const { return repeatTimer_; }
  // After RepeatFd turned readable: the held key once more. A program that was busy
  // meanwhile gets one repeat, not the ones it missed: a key let go stops at once.
  void Repeat();
  // The serial of the latest press, which the compositor asks of a new selection.
  uint32_t LastSerial() const { return lastSerial_; }
  // Where the pointer was last seen over the window, in window points.
  SDL_Point Pointer() const { return pointerAt_; }

 private:
  static const wl_seat_listener SeatListener;
  static const wl_keyboard_listener KeyboardListener;
  static const wl_pointer_listener PointerListener;

  static void Capabilities(void* data, wl_seat*, uint32_t capabilities);
  static void Keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size);
  static void KeyboardEnter(void* data, wl_keyboard*, uint32_t serial, wl_surface* surface,
                            wl_array*);
  static void KeyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface* surface);
  static void Key(void* data, wl_keyboard*, uint32_t serial, uint32_t, uint32_t key,
                  uint32_t state);
  static void Modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                        uint32_t locked, uint32_t group);
  static void RepeatInfo(void* data, wl_keyboard*, int32_t rate, int32_t delay);
  static void PointerEnter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface,
                           wl_fixed_t x, wl_fixed_t y);
  static void PointerLeave(void* data, wl_pointer*, uint32_t, wl_surface* surface);
  static void Motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y);
  static void Button(void* data, wl_pointer*, uint32_t serial, uint32_t, uint32_t button,
                     uint32_t state);

  void UseKeymap(const char* text);
  void Press(uint32_t key, bool repeat);
  void Release(uint32_t key);
  void StopRepeat();
  void ShowCursor(uint32_t serial);
  void FocusChanged(bool gained);
  Uint16 SdlModifiers() const;
  SDL_Keycode SdlKeyOf(uint32_t code) const;
  void Clear();

  const WaylandClient& wl_;
  XkbLibrary xkb_;
  CursorLibrary cursorLibrary_;
  bool xkbOpen_ = false;
  wl_proxy* seat_;
  wl_proxy* compositor_ = nullptr;
  wl_proxy* shm_ = nullptr;
  wl_proxy* window_ = nullptr;
  wl_proxy* keyboard_ = nullptr;
  wl_proxy* pointerDevice_ = nullptr;
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  int repeatTimer_ = -1;
  int repeatRate_ = 25, repeatDelay_ = 600;  // per second, ms: until the compositor tells
  uint32_t repeating_ = 0;                   // the key held and repeating, or 0
  uint32_t lastSerial_ = 0;
  bool focused_ = false;
  bool pointerInside_ = false;
  bool pressedOnFrame_ = false;  // the button held went down on the title bar
  int top_ = 0;
  FramePress framePress_;
  SDL_Point pointerAt_{0, 0};
  wl_cursor_theme* cursorTheme_ = nullptr;
  wl_proxy* cursorSurface_ = nullptr;
};
