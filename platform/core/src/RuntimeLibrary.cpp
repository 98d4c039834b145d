/*
 * Wraps dlopen, dlsym and dlclose: the constructor's handle serves each lookup, and a failed open
 * leaves it null, so lookups give null.
 */
#include "platform/core/src/RuntimeLibrary.h"

#include <dlfcn.h>

namespace {

int Mode(RuntimeLibrary::Load load) {
  switch (load) {
    case RuntimeLibrary::Load::Now: return RTLD_NOW | RTLD_LOCAL;
    case RuntimeLibrary::Load::Lazily: return RTLD_LAZY | RTLD_LOCAL;
    // RTLD_NOLOAD still adds a reference, which the destructor's dlclose gives back.
    case RuntimeLibrary::Load::OnlyIfLoaded: return RTLD_LAZY | RTLD_NOLOAD;
  }
  return RTLD_NOW | RTLD_LOCAL;
}

}  // namespace

RuntimeLibrary::RuntimeLibrary(const char* file, Load load, Keep keep)
    : handle_(dlopen(file, Mode(load))), keep_(keep) {}

RuntimeLibrary::~RuntimeLibrary() {
  if (handle_ && keep_ == Keep::WhileHeld) dlclose(handle_);
}

void* RuntimeLibrary::Address(const char* name) const {
  return handle_ ? dlsym(handle_, name) : nullptr;
}
