/*
 * Shows a frame in an SDL window at the largest whole zoom that fits, and never below 1.
 * DrawIntoSurface writes 32-bit RGB surfaces directly through DrawScaled and leaves other formats
 * to DrawConverted, which lets SDL convert a full copy. WindowRenderer instead keeps a texture of
 * the frame's size: Open makes the renderer, Resize replaces the texture, and Draw fills it and
 * lets the renderer enlarge it.
 */
#include "platform/hosts/src/SurfaceDrawing.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/hosts/src/ScaledScreen.h"

namespace {

// A surface of another pixel format: the whole frame through a copy SDL converts.
SDL_Rect DrawConverted(SDL_Surface* surface, const ScreenPixels& pixels, int width, int height,
                       int scale) {
  ScreenCopy copy;
  copy.width = width;
  copy.height = height;
  copy.pixels.resize(size_t(width) * size_t(height));
  pixels.Compose(RECT{0, 0, width, height}, copy.pixels.data(), size_t(width));
  // The SDL surface borrows copy.pixels rather than copying them, so copy has to outlive it.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(copy.pixels.data(), width, height, 32,
                                                           width * 4, SDL_PIXELFORMAT_RGB888);
  if (!source) return SDL_Rect{0, 0, 0, 0};
  SDL_Rect target{0, 0, width * scale, height * scale};
  // The zoomed frame may not fill the surface; clearing first leaves black around it.
  SDL_FillRect(surface, nullptr, 0);
  SDL_BlitScaled(source, nullptr, surface, &target);
  SDL_FreeSurface(source);
  // The whole surface was cleared and redrawn, whatever area the caller asked for, so all of it is
  // reported.
  return SDL_Rect{0, 0, surface->w, surface->h};
}

}  // namespace

// The frame's width and height divide here and must not be zero. A 1000 x 500 surface and a 300 x
// 200 frame give min(3, 2), a zoom of 2.
SDL_Rect DrawIntoSurface(SDL_Surface* surface, const ScreenPixels& pixels, int width, int height,
                         const RECT& area) {
  // On a HiDPI output the surface has more pixels than the window has points.
  int scale = std::max(1, std::min(surface->w / width, surface->h / height));
  bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                surface->format->format == SDL_PIXELFORMAT_ARGB8888;
  if (!direct) return DrawConverted(surface, pixels, width, height, scale);
  // A surface smaller than the frame (a window cut by the display) shows its top left.
  const RECT shown{area.left, area.top, std::min<LONG>(area.right, surface->w / scale),
                   std::min<LONG>(area.bottom, surface->h / scale)};
  if (shown.right <= shown.left || shown.bottom <= shown.top) return SDL_Rect{0, 0, 0, 0};
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return SDL_Rect{0, 0, 0, 0};
  uint32_t opaque = surface->format->format == SDL_PIXELFORMAT_ARGB8888 ? 0xFF000000u : 0;
  DrawScaled(pixels, shown, scale, static_cast<uint8_t*>(surface->pixels), size_t(surface->pitch),
             opaque);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return SDL_Rect{shown.left * scale, shown.top * scale, (shown.right - shown.left) * scale,
                  (shown.bottom - shown.top) * scale};
}

WindowRenderer::~WindowRenderer() {
  // The texture goes first, because destroying a renderer also frees its textures.
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
}

bool WindowRenderer::Open(SDL_Window* window, int width, int height) {
  renderer_ = SDL_CreateRenderer(window, -1, 0);
  return renderer_ && Resize(width, height);
}

bool WindowRenderer::Resize(int width, int height) {
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                               width, height);
  if (texture_) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  // The size is recorded even when no texture was made; Draw then stops at its null check.
  width_ = width;
  height_ = height;
  return texture_ != nullptr;
}

void WindowRenderer::Draw(const ScreenPixels& pixels) {
  // A frame of another shape would not match the locked texture; Resize has to come first.
  if (pixels.width != width_ || pixels.height != height_ || !texture_) return;
  void* texels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &texels, &pitch) != 0) return;
  // A locked texture need not hold its earlier pixels, so the whole frame is written each time.
  DrawScaled(pixels, RECT{0, 0, width_, height_}, 1, static_cast<uint8_t*>(texels), size_t(pitch),
             0);
  SDL_UnlockTexture(texture_);
  int outputWidth = 0, outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  int scale = std::max(1, std::min(outputWidth / width_, outputHeight / height_));
  SDL_Rect target{0, 0, width_ * scale, height_ * scale};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
}
