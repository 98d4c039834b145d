// SDL2_image's PNG and JPEG readers and its PNG writer, loaded at their first use.
// A GIF skin never needs them, and the library maps the TIFF, WebP, JBIG, LERC and
// deflate libraries with it; a missing library reads as an undecodable picture.
#pragma once

#include <SDL.h>

SDL_Surface* ReadPngStream(SDL_RWops* stream);  // null when undecodable
SDL_Surface* ReadJpegStream(SDL_RWops* stream);
bool WritePngFile(SDL_Surface* surface, const char* path);
