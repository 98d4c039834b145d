/*
 * Opens the two libraries at run time and fills each struct's function pointers from them by name.
 */
#include "platform/hosts/src/wayland/WaylandToolkit.h"

#include <utility>

namespace {

// Every call of a library is bound at its first use; false when one is missing.
template <typename... Pairs>
bool FindAll(std::optional<RuntimeLibrary>& library, const char* file, Pairs&&... pairs) {
  library.emplace(file, RuntimeLibrary::Load::Lazily);
  // The fold stops at the first name not found, so after a false the later pointers may still be
  // null and the struct is not to be used.
  return (library->Find(*pairs.first, pairs.second) && ...);
}

// Pairs the pointer's address with the symbol's name. The pointer's own type is deduced, so Find
// is given a typed place to fill and no call site needs a cast.
template <typename Pointer>
std::pair<Pointer*, const char*> Call(Pointer& pointer, const char* name) {
  return {&pointer, name};
}

}  // namespace

bool XkbLibrary::Open() {
  return FindAll(
      library_, "libxkbcommon.so.0", Call(contextNew, "xkb_context_new"),
      Call(contextUnref, "xkb_context_unref"),
      Call(keymapNewFromString, "xkb_keymap_new_from_string"),
      Call(keymapUnref, "xkb_keymap_unref"), Call(keyRepeats, "xkb_keymap_key_repeats"),
      Call(keySymsByLevel, "xkb_keymap_key_get_syms_by_level"), Call(stateNew, "xkb_state_new"),
      Call(stateUnref, "xkb_state_unref"), Call(updateMask, "xkb_state_update_mask"),
      Call(keyUtf8, "xkb_state_key_get_utf8"), Call(keyLayout, "xkb_state_key_get_layout"),
      Call(modActive, "xkb_state_mod_name_is_active"), Call(keysymToUtf32, "xkb_keysym_to_utf32"));
}

bool CursorLibrary::Open() {
  return FindAll(library_, "libwayland-cursor.so.0", Call(themeLoad, "wl_cursor_theme_load"),
                 Call(themeDestroy, "wl_cursor_theme_destroy"),
                 Call(themeCursor, "wl_cursor_theme_get_cursor"),
                 Call(imageBuffer, "wl_cursor_image_get_buffer"));
}
