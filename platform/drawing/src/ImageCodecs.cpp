/*
 * Looks up three SDL2_image functions by name at run time and wraps each so that a failed lookup
 * gives the caller an ordinary failure.
 */
#include "platform/drawing/src/ImageCodecs.h"

#include "platform/core/src/RuntimeLibrary.h"

namespace {

template <typename Function>
Function Find(const char* name) {
  // One library object for each function type: the two readers share one, the writer has its own.
  static const RuntimeLibrary library("libSDL2_image-2.0.so.0", RuntimeLibrary::Load::Now,
                                      RuntimeLibrary::Keep::ForTheProcess);
  Function function;
  library.Find(function, name);
  return function;
}

using Reader = SDL_Surface* (*)(SDL_RWops*);
using Writer = int (*)(SDL_Surface*, const char*);

}  // namespace

SDL_Surface* ReadPngStream(SDL_RWops* stream) {
  // Looked up once; a null result is kept too, not retried.
  static const Reader read = Find<Reader>("IMG_LoadPNG_RW");
  return read ? read(stream) : nullptr;
}

SDL_Surface* ReadJpegStream(SDL_RWops* stream) {
  static const Reader read = Find<Reader>("IMG_LoadJPG_RW");
  return read ? read(stream) : nullptr;
}

bool WritePngFile(SDL_Surface* surface, const char* path) {
  static const Writer write = Find<Writer>("IMG_SavePNG");
  return write && write(surface, path) == 0;
}
