// The libraries a Wayland window of our own needs beside libwayland-client, opened
// at run time like it: xkbcommon (the compositor's keymap) and libwayland-cursor
// (the pointer's picture).
#pragma once

#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <optional>

#include "platform/core/src/RuntimeLibrary.h"

// The types come from the library's header through decltype, so calls are checked against the real
// signatures. As decltype evaluates nothing, the program does not link to the library.
struct XkbLibrary {
  decltype(&xkb_context_new) contextNew = nullptr;
  decltype(&xkb_context_unref) contextUnref = nullptr;
  decltype(&xkb_keymap_new_from_string) keymapNewFromString = nullptr;
  decltype(&xkb_keymap_unref) keymapUnref = nullptr;
  decltype(&xkb_keymap_key_repeats) keyRepeats = nullptr;
  decltype(&xkb_keymap_key_get_syms_by_level) keySymsByLevel = nullptr;
  decltype(&xkb_state_new) stateNew = nullptr;
  decltype(&xkb_state_unref) stateUnref = nullptr;
  decltype(&xkb_state_update_mask) updateMask = nullptr;
  decltype(&xkb_state_key_get_utf8) keyUtf8 = nullptr;
  decltype(&xkb_state_key_get_layout) keyLayout = nullptr;
  decltype(&xkb_state_mod_name_is_active) modActive = nullptr;
  decltype(&xkb_keysym_to_utf32) keysymToUtf32 = nullptr;

  // To be called before any pointer is used; after false some may be set and others null.
  bool Open();

 private:
  // Empty until Open. It is kept beside the pointers because they lead into the library it holds.
  std::optional<RuntimeLibrary> library_;
};

// Made and used as XkbLibrary is: null pointers until Open has returned true.
struct CursorLibrary {
  decltype(&wl_cursor_theme_load) themeLoad = nullptr;
  decltype(&wl_cursor_theme_destroy) themeDestroy = nullptr;
  decltype(&wl_cursor_theme_get_cursor) themeCursor = nullptr;
  decltype(&wl_cursor_image_get_buffer) imageBuffer = nullptr;

  bool Open();

 private:
  std::optional<RuntimeLibrary> library_;
};
