// The floor under the calculator's start-up and memory: a bare SDL2 window of the
// size the calculator opens (the device screen at its zoom), started as the
// calculator starts its own (no compose table, the window's framebuffer and no
// OpenGL, created hidden and shown with its first frame), filled once and shown,
// then idle in SDL's wait. Where SDL gives a window no framebuffer (its Wayland
// driver) it draws through SDL's renderer, as any SDL2 program must there. It uses
// nothing of the C++ library, so a release build (--as-needed) loads SDL2 and the C
// library alone, as a C program would.
//
//   sdlfloor [--size WxH]
//
// It runs until its window is closed or it is sent SIGTERM.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  int width = 480, height = 640;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc &&
        std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
      ++i;
      continue;
    }
    std::fprintf(stderr, "usage: sdlfloor [--size WxH]\n");
    return 2;
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  setenv("XCOMPOSEFILE", "/dev/null", 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "sdlfloor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("sdlfloor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        width, height, SDL_WINDOW_HIDDEN);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  SDL_Renderer* renderer = window && !surface ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  if (!surface && !renderer) {
    std::fprintf(stderr, "sdlfloor: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  auto present = [&] {
    if (renderer) {
      SDL_SetRenderDrawColor(renderer, 0x20, 0x24, 0x30, 0xff);
      SDL_RenderClear(renderer);
      SDL_RenderPresent(renderer);
    } else {
      SDL_UpdateWindowSurface(window);
    }
  };
  if (surface) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x20, 0x24, 0x30));
  SDL_ShowWindow(window);
  present();
  SDL_Event event;
  while (SDL_WaitEvent(&event)) {
    if (event.type == SDL_QUIT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
      break;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) present();
  }
  if (renderer) SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
