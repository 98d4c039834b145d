// A shared library opened at run time instead of linked, so that a run which never
// needs it never maps it (fontconfig, SDL2_image, libwayland-client), or so that the
// copy another library loaded is the one used (Xlib and ALSA under SDL), and typed
// pointers to what it defines.
#pragma once

class RuntimeLibrary {
 public:
  enum class Load {
    Now,           // every call bound at once
    Lazily,        // calls bound at their first use
    OnlyIfLoaded,  // a reference to the copy the process already has, never a load
  };
  enum class Keep {
    WhileHeld,      // let go of when this object goes
    ForTheProcess,  // never let go of: what was found stays valid to the end
  };

  RuntimeLibrary(const char* file, Load load, Keep keep = Keep::WhileHeld);
  ~RuntimeLibrary();
  RuntimeLibrary(const RuntimeLibrary&) = delete;
  RuntimeLibrary& operator=(const RuntimeLibrary&) = delete;

  bool Loaded() const { return handle_ != nullptr; }

  // Sets pointer to the function or object of that name; false (and null) when the
  // library or the name is missing.
  template <typename Pointer>
  bool Find(Pointer& pointer, const char* name) const {
    pointer = reinterpret_cast<Pointer>(Address(name));
    return pointer != nullptr;
  }

 private:
  void* Address(const char* name) const;

  void* handle_;
  Keep keep_;
};
