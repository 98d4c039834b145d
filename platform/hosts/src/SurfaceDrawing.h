// The device screen into an SDL window, zoomed by the whole number that fits: into
// its own framebuffer (an SDL window surface), or through a renderer on a video
// driver that gives a window none.
#pragma once

#include <SDL.h>

#include "platform/core/src/Host.h"

// Draws the area of the frame (frame pixels, the frame width x height) into the
// surface and returns the surface pixels it covers, or an empty rectangle when
// nothing was drawn.
SDL_Rect DrawIntoSurface(SDL_Surface* surface, const ScreenPixels& pixels, int width, int height,
                         const RECT& area);

class WindowRenderer {
 public:
  WindowRenderer() = default;
  WindowRenderer(const WindowRenderer&) = delete;
  WindowRenderer& operator=(const WindowRenderer&) = delete;
  ~WindowRenderer();

  // A renderer for the window and a texture for a screen of width x height; false
  // (SDL's error says why) when either cannot be made.
  bool Open(SDL_Window* window, int width, int height);
  bool Resize(int width, int height);  // the texture for a screen of the new shape
  // The whole frame, which has the texture's shape.
  void Draw(const ScreenPixels& pixels);

 private:
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int width_ = 0, height_ = 0;
};
