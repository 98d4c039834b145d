/*
 * Turns a Wayland seat's keyboard and pointer events into SDL events, and shows the theme's arrow
 * over the window. The devices are made when the compositor announces them; keys count only once a
 * keymap has arrived and window_ has the focus. Modifiers come from the compositor alone and shape
 * the text a press types, while a timer, read through Repeat, presses a held key again. Pointer
 * positions are relative to the device screen below the title bar, and presses above it go to
 * framePress_ instead of SDL.
 */
#include "platform/hosts/src/wayland/WaylandSeat.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/hosts/src/DesktopKeys.h"

namespace {

constexpr int DefaultCursorSize = 24;
// The kernel's KEY_A, 30, is thus 38 in the keymap. It also keeps real codes off 0, which in
// repeating_ means no key.
constexpr uint32_t XkbKeycodeOffset = 8;  // the compositor's codes are the kernel's

void Push(SDL_Event& event) {
  event.common.timestamp = SDL_GetTicks();
  SDL_PushEvent(&event);
}

// Drops the fraction toward zero: 23.9 becomes 23.
int Points(wl_fixed_t value) { return wl_fixed_to_int(value); }

// A keyboard, pointer or seat is let go of by its release request where the
// compositor has one (version 3 on; the seat's 5), else only on our side.
void LetGo(const WaylandClient& wl, wl_proxy* object, uint32_t opcode, uint32_t since) {
  // Sending a release that the object's version lacks would be a protocol error, which ends the
  // connection.
  if (wl.getVersion(object) >= since)
    wl.Destroy(object, opcode);
  else
    wl.destroy(object);
}

}  // namespace

void PushWindowEvent(Uint8 what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  Push(event);
}

const wl_seat_listener WaylandSeat::SeatListener{Capabilities, WaylandIgnored};
const wl_keyboard_listener WaylandSeat::KeyboardListener{Keymap, KeyboardEnter, KeyboardLeave,
                                                         Key,    Modifiers,     RepeatInfo};
// Wheel events and those that group or describe them are passed over. Their slots hold a function
// because libwayland aborts on an event whose slot is null.
const wl_pointer_listener WaylandSeat::PointerListener{
    PointerEnter,   PointerLeave,   Motion,         Button,         WaylandIgnored,
    WaylandIgnored, WaylandIgnored, WaylandIgnored, WaylandIgnored, WaylandIgnored};

// Takes over the seat proxy, which the destructor lets go of; wl is held by reference and must
// outlive this object. Listening starts before the next dispatch, or the first capabilities event
// would be lost.
WaylandSeat::WaylandSeat(const WaylandClient& wl, wl_proxy* seat) : wl_(wl), seat_(seat) {
  xkbOpen_ = xkb_.Open();
  // The compositor sends the whole keymap as text, so no include paths are needed.
  if (xkbOpen_) context_ = xkb_.contextNew(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
  // Nonblocking, so that a Repeat with nothing expired returns at once. If no timer can be made,
  // keys still work but do not repeat.
  repeatTimer_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  wl_.Listen(seat_, SeatListener, this);
}

// The cursor surface goes before the theme whose buffer it shows, and the seat after the devices
// made from it.
WaylandSeat::~WaylandSeat() {
  Clear();
  if (cursorSurface_) wl_.Destroy(cursorSurface_, WL_SURFACE_DESTROY);
  if (cursorTheme_) cursorLibrary_.themeDestroy(cursorTheme_);
  if (context_) xkb_.contextUnref(context_);
  if (repeatTimer_ >= 0) close(repeatTimer_);
  LetGo(wl_, seat_, WL_SEAT_RELEASE, WL_SEAT_RELEASE_SINCE_VERSION);
}

// Leaves each freed pointer null, so the destructor can run it again without freeing twice.
void WaylandSeat::Clear() {
  StopRepeat();
  if (state_) xkb_.stateUnref(state_);
  if (keymap_) xkb_.keymapUnref(keymap_);
  state_ = nullptr;
  keymap_ = nullptr;
  if (keyboard_) LetGo(wl_, keyboard_, WL_KEYBOARD_RELEASE, WL_KEYBOARD_RELEASE_SINCE_VERSION);
  if (pointerDevice_)
    LetGo(wl_, pointerDevice_, WL_POINTER_RELEASE, WL_POINTER_RELEASE_SINCE_VERSION);
  keyboard_ = pointerDevice_ = nullptr;
}

// Compares what is announced with what is held, so a repeated announcement makes no second device
// and a withdrawn one is let go of.
void WaylandSeat::Capabilities(void* data, wl_seat*, uint32_t capabilities) {
  auto* self = static_cast<WaylandSeat*>(data);
  const WaylandClient& wl = self->wl_;
  // Without the xkb library no key could be read, so no keyboard is asked for.
  const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && self->xkbOpen_;
  const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
  if (keyboard && !self->keyboard_) {
    self->keyboard_ = wl.Request(self->seat_, WL_SEAT_GET_KEYBOARD, wl.keyboardInterface, nullptr);
    if (self->keyboard_) wl.Listen(self->keyboard_, KeyboardListener, self);
  } else if (!keyboard && self->keyboard_) {
    self->StopRepeat();
    LetGo(wl, self->keyboard_, WL_KEYBOARD_RELEASE, WL_KEYBOARD_RELEASE_SINCE_VERSION);
    self->keyboard_ = nullptr;
  }
  if (pointer && !self->pointerDevice_) {
    self->pointerDevice_ =
        wl.Request(self->seat_, WL_SEAT_GET_POINTER, wl.pointerInterface, nullptr);
    if (self->pointerDevice_) wl.Listen(self->pointerDevice_, PointerListener, self);
  } else if (!pointer && self->pointerDevice_) {
    LetGo(wl, self->pointerDevice_, WL_POINTER_RELEASE, WL_POINTER_RELEASE_SINCE_VERSION);
    self->pointerDevice_ = nullptr;
  }
}

void WaylandSeat::Keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
  auto* self = static_cast<WaylandSeat*>(data);
  if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
    // The protocol asks for a private mapping; a shared one may be refused.
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (text != MAP_FAILED) {
      // The map ends in a NUL the size counts.
      self->UseKeymap(static_cast<const char*>(text));
      munmap(text, size);
    }
  }
  // The descriptor is this program's once the event arrives, so it is closed whether or not the
  // map was used.
  close(fd);
}

// Builds the new map and its state before letting go of the old, so text that does not parse
// leaves the keyboard as it was. A repeat is stopped because its code belongs to the old map.
void WaylandSeat::UseKeymap(const char* text) {
  if (!context_) return;
  xkb_keymap* keymap = xkb_.keymapNewFromString(context_, text, XKB_KEYMAP_FORMAT_TEXT_V1,
                                                XKB_KEYMAP_COMPILE_NO_FLAGS);
  xkb_state* state = keymap ? xkb_.stateNew(keymap) : nullptr;
  if (!state) {
    if (keymap) xkb_.keymapUnref(keymap);
    return;
  }
  StopRepeat();
  if (state_) xkb_.stateUnref(state_);
  if (keymap_) xkb_.keymapUnref(keymap_);
  keymap_ = keymap;
  state_ = state;
}

// Keys already held on entry come in the unnamed array and make no press. The serial is kept
// because requests such as setting the selection must name a recent input event.
void WaylandSeat::KeyboardEnter(void* data, wl_keyboard*, uint32_t serial, wl_surface* surface,
                                wl_array*) {
  auto* self = static_cast<WaylandSeat*>(data);
  if (reinterpret_cast<wl_proxy*>(surface) != self->window_) return;
  self->lastSerial_ = serial;
  self->FocusChanged(true);
}

// A leave without focus is passed over, so a loss is told once. The repeat stops here because the
// key's release may never reach this window.
void WaylandSeat::KeyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface* surface) {
  auto* self = static_cast<WaylandSeat*>(data);
  if (reinterpret_cast<wl_proxy*>(surface) != self->window_ || !self->focused_) return;
  self->StopRepeat();
  self->FocusChanged(false);
}

void WaylandSeat::FocusChanged(bool gained) {
  focused_ = gained;
  PushWindowEvent(gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

void WaylandSeat::Key(void* data, wl_keyboard*, uint32_t serial, uint32_t, uint32_t key,
                      uint32_t state) {
  auto* self = static_cast<WaylandSeat*>(data);
  if (!self->state_ || !self->focused_) return;
  const uint32_t code = key + XkbKeycodeOffset;
  if (state == WL_KEYBOARD_KEY_STATE_PRESSED) {
    self->lastSerial_ = serial;
    self->Press(code, false);
    // Only a key that repeats takes over the timer: with A held, pressing and releasing Shift
    // leaves A repeating.
    if (self->xkb_.keyRepeats(self->keymap_, code) && self->repeatRate_ > 0) {
      self->repeating_ = code;
      // At 25 a second the interval is 40000000 ns, and a delay of 600 ms gives a first expiry
      // after 0 s and 600000000 ns. The split is needed because the nanosecond part must stay
      // below a second, as at a rate of 1.
      const long interval = 1000000000L / self->repeatRate_;
      itimerspec timer{{interval / 1000000000L, interval % 1000000000L},
                       {self->repeatDelay_ / 1000, long(self->repeatDelay_ % 1000) * 1000000L}};
      timerfd_settime(self->repeatTimer_, 0, &timer, nullptr);
    }
  } else {
    if (code == self->repeating_) self->StopRepeat();
    self->Release(code);
  }
}

// The keymap's modifiers do not tell left from right, so the left one stands for both sides.
Uint16 WaylandSeat::SdlModifiers() const {
  struct Named {
    const char* name;
    Uint16 mod;
  };
  // AltGr is the third level's shift (Mod5): it types, as on X.
  static constexpr Named Mods[] = {
      {XKB_MOD_NAME_SHIFT, KMOD_LSHIFT},
      {XKB_MOD_NAME_CTRL, KMOD_LCTRL},
      {XKB_MOD_NAME_ALT, KMOD_LALT},
      {XKB_MOD_NAME_LOGO, KMOD_LGUI},
      {XKB_MOD_NAME_CAPS, KMOD_CAPS},
      {XKB_MOD_NAME_NUM, KMOD_NUM},
      {"Mod5", KMOD_RALT},
  };
  Uint16 mods = 0;
  // A name the keymap lacks gives a negative answer, so only one above 0 counts as held.
  for (const Named& named : Mods)
    if (xkb_.modActive(state_, named.name, XKB_STATE_MODS_EFFECTIVE) > 0) mods |= named.mod;
  return mods;
}

// As SDL names a key: by what its first level gives in the key's layout, whatever
// the modifiers held (Ctrl+Shift+C is still c).
SDL_Keycode WaylandSeat::SdlKeyOf(uint32_t code) const {
  const xkb_keysym_t* syms = nullptr;
  // Level 0 is the unshifted one: Shift+1 on a US layout names the key 1, while its text is an
  // exclamation mark.
  const int count = xkb_.keySymsByLevel(keymap_, code, xkb_.keyLayout(state_, code), 0, &syms);
  const xkb_keysym_t first = count > 0 ? syms[0] : XKB_KEY_NoSymbol;
  return KeycodeOfKeysym(first, xkb_.keysymToUtf32(first));
}

// The key goes out before its text, the order ReaderKeys relies on to pair the two.
void WaylandSeat::Press(uint32_t code, bool repeat) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.repeat = repeat;
  event.key.keysym.sym = SdlKeyOf(code);
  event.key.keysym.mod = SdlModifiers();
  Push(event);
  char text[sizeof event.text.text];
  // The length returned is the full one even when the buffer is too small, so one that reaches the
  // buffer's size means cut text, which is not sent. Ctrl+C gives the byte 0x03, so only its key
  // press goes out. Without the unsigned cast, the first byte of a non-ASCII letter could be
  // negative and pass for a control character.
  const int length = xkb_.keyUtf8(state_, code, text, sizeof text);
  // Control characters are keys, not text, as SDL has them.
  if (length <= 0 || size_t(length) >= sizeof text || uint8_t(text[0]) < 0x20 || text[0] == 0x7F)
    return;
  SDL_Event typed{};
  typed.type = SDL_TEXTINPUT;
  std::memcpy(typed.text.text, text, size_t(length) + 1);
  Push(typed);
}

void WaylandSeat::Release(uint32_t code) {
  // SDL_PushEvent queues even a type that is switched off, so the switch is heeded here.
  if (SDL_EventState(SDL_KEYUP, SDL_QUERY) != SDL_ENABLE) return;
  SDL_Event event{};
  event.type = SDL_KEYUP;
  event.key.state = SDL_RELEASED;
  event.key.keysym.sym = SdlKeyOf(code);
  event.key.keysym.mod = SdlModifiers();
  Push(event);
}

void WaylandSeat::Modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed,
                            uint32_t latched, uint32_t locked, uint32_t group) {
  auto* self = static_cast<WaylandSeat*>(data);
  if (!self->state_) return;
  // The group goes in as the locked layout. Key does not feed presses into state_, so its
  // modifiers change only here.
  self->xkb_.updateMask(self->state_, depressed, latched, locked, 0, 0, group);
  // Pushed events bypass SDL's own keyboard state, so SDL_GetModState would not know these
  // modifiers otherwise.
  SDL_SetModState(SDL_Keymod(self->SdlModifiers()));
}

// A rate of 0 turns repeat off, as Key starts the timer only above 0.
void WaylandSeat::RepeatInfo(void* data, wl_keyboard*, int32_t rate, int32_t delay) {
  auto* self = static_cast<WaylandSeat*>(data);
  self->repeatRate_ = std::max(0, rate);
  self->repeatDelay_ = std::max(0, delay);
}

// Meant for when the timer has expired. However many expiries the read counts, one press is made,
// so a stalled loop brings no burst of keys.
void WaylandSeat::Repeat() {
  uint64_t expired = 0;
  if (read(repeatTimer_, &expired, sizeof expired) != sizeof expired || !repeating_ || !state_)
    return;
  Press(repeating_, true);
}

// A zero first expiry disarms the timer, and setting it also drops an expiry not yet read.
void WaylandSeat::StopRepeat() {
  repeating_ = 0;
  itimerspec off{};
  if (repeatTimer_ >= 0) timerfd_settime(repeatTimer_, 0, &off, nullptr);
}

void WaylandSeat::PointerEnter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface,
                               wl_fixed_t x, wl_fixed_t y) {
  auto* self = static_cast<WaylandSeat*>(data);
  self->pointerInside_ = reinterpret_cast<wl_proxy*>(surface) == self->window_;
  if (!self->pointerInside_) return;
  // With top_ at 24, a pointer 10 points down the surface is at -14, on the title bar.
  self->pointerAt_ = {Points(x), Points(y) - self->top_};
  // The cursor is undefined after each entry, and the request to set it must carry that entry's
  // serial.
  self->ShowCursor(serial);
}

void WaylandSeat::PointerLeave(void* data, wl_pointer*, uint32_t, wl_surface* surface) {
  auto* self = static_cast<WaylandSeat*>(data);
  if (reinterpret_cast<wl_proxy*>(surface) == self->window_) self->pointerInside_ = false;
}

void WaylandSeat::Motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
  auto* self = static_cast<WaylandSeat*>(data);
  if (!self->pointerInside_) return;
  self->pointerAt_ = {Points(x), Points(y) - self->top_};
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = self->pointerAt_.x;
  event.motion.y = self->pointerAt_.y;
  Push(event);
}

void WaylandSeat::Button(void* data, wl_pointer*, uint32_t serial, uint32_t, uint32_t button,
                         uint32_t state) {
  auto* self = static_cast<WaylandSeat*>(data);
  if (!self->pointerInside_) return;
  const bool pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
  if (pressed) {
    self->lastSerial_ = serial;
    // A press at -14 dragged down and let go at 30 stays the frame's to the end, so SDL never sees
    // a release without its press.
    self->pressedOnFrame_ = self->pointerAt_.y < 0;
  }
  // A release goes where its press went.
  if (self->pressedOnFrame_) {
    if (self->framePress_) self->framePress_(self->pointerAt_.x, button, pressed, serial);
    return;
  }
  const Uint8 which = button == BTN_LEFT     ? SDL_BUTTON_LEFT
                      : button == BTN_MIDDLE ? SDL_BUTTON_MIDDLE
                      : button == BTN_RIGHT  ? SDL_BUTTON_RIGHT
                                             : 0;
  // SDL numbers its buttons from 1, so 0 marks one that is not passed on, such as a side button.
  if (!which) return;
  SDL_Event event{};
  event.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = which;
  event.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  event.button.x = self->pointerAt_.x;
  event.button.y = self->pointerAt_.y;
  Push(event);
}

// The theme's arrow, as other programs show it: the theme and size the desktop sets
// for every client in XCURSOR_THEME and XCURSOR_SIZE.
void WaylandSeat::ShowCursor(uint32_t serial) {
  if (!shm_ || !compositor_) return;
  // Loaded on the first entry and kept; a failed load is tried again on the next.
  if (!cursorTheme_ && cursorLibrary_.Open()) {
    const char* size = std::getenv("XCURSOR_SIZE");
    // atoi gives 0 for text that is no number, so a missing or unusable size becomes 24.
    const int pixels = size && std::atoi(size) > 0 ? std::atoi(size) : DefaultCursorSize;
    cursorTheme_ = cursorLibrary_.themeLoad(std::getenv("XCURSOR_THEME"), pixels,
                                            reinterpret_cast<wl_shm*>(shm_));
  }
  wl_cursor* cursor = nullptr;
  if (cursorTheme_) {
    cursor = cursorLibrary_.themeCursor(cursorTheme_, "left_ptr");
    if (!cursor) cursor = cursorLibrary_.themeCursor(cursorTheme_, "default");
  }
  if (!cursor || cursor->image_count == 0) return;
  // Only the first image is used, so an animated arrow stands still. Its buffer belongs to the
  // theme and is not destroyed here.
  wl_cursor_image* image = cursor->images[0];
  wl_buffer* buffer = cursorLibrary_.imageBuffer(image);
  if (!cursorSurface_)
    cursorSurface_ =
        wl_.Request(compositor_, WL_COMPOSITOR_CREATE_SURFACE, wl_.surfaceInterface, nullptr);
  if (!buffer || !cursorSurface_) return;
  wl_.Request(pointerDevice_, WL_POINTER_SET_CURSOR, nullptr, serial, cursorSurface_,
              int32_t(image->hotspot_x), int32_t(image->hotspot_y));
  // The new picture and its damage take effect together at the commit, which must therefore come
  // last.
  wl_.Request(cursorSurface_, WL_SURFACE_ATTACH, nullptr, buffer, 0, 0);
  wl_.Request(cursorSurface_, WL_SURFACE_DAMAGE, nullptr, 0, 0, int32_t(image->width),
              int32_t(image->height));
  wl_.Request(cursorSurface_, WL_SURFACE_COMMIT, nullptr);
}
