// Text dropped on the window from another program: SDL hands it over a line at a
// time, and it is pasted whole once the drop is complete. A drop that holds anything
// else (a file) is not pasted.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

class TextDrop {
 public:
  // Takes one of the drop's events (and frees what SDL gave with it); the text to
  // paste once a drop of text alone is complete.
  std::optional<std::u16string> Take(const SDL_Event& event);

 private:
  std::string text_;  // UTF-8
  bool other_ = false;
};
