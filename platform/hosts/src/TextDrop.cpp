/*
 * Gathers the lines of a drop in text_ between its begin and complete events, and gives them out
 * as one UTF-16 string.
 */
#include "platform/hosts/src/TextDrop.h"

#include "platform/Utf8.h"

std::optional<std::u16string> TextDrop::Take(const SDL_Event& event) {
  std::optional<std::u16string> pasted;
  switch (event.type) {
    case SDL_DROPBEGIN:
      text_.clear();
      other_ = false;
      break;
    case SDL_DROPTEXT:
      if (!text_.empty()) text_ += '\n';
      text_ += event.drop.file;
      break;
    case SDL_DROPFILE: other_ = true; break;
    case SDL_DROPCOMPLETE:
      if (!other_ && !text_.empty()) pasted = FromUtf8(text_);
      text_.clear();
      other_ = false;
      break;
    default: break;
  }
  // Runs for every event type, so only drop events may be passed in.
  SDL_free(event.drop.file);
  return pasted;
}
