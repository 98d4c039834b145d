// The one face the legends are set in and the display's texts are measured in: the
// system's bold sans font (or the one given with --font), opened once for each size
// asked for. A font that cannot be opened ends the run: no skin could be drawn.
#pragma once

#include <SDL2/SDL_ttf.h>

#include <map>
#include <string>
#include <utility>

// The file of the system's bold sans-serif font, or "" when fontconfig knows none.
std::string FindBoldSans();

class Fonts {
 public:
  explicit Fonts(std::string file) : file_(std::move(file)) {}
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;
  TTF_Font* At(int size);
  int Width(int size, const char* text);

 private:
  std::string file_;
  std::map<int, TTF_Font*> open_;
};
