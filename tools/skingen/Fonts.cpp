/*
 * Finds a font file through fontconfig and keeps one open SDL_ttf font per size. TTF_Init must
 * precede the first At, and the Fonts object must be gone before TTF_Quit, since its destructor
 * closes the fonts.
 */
#include "Fonts.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>

std::string FindBoldSans() {
  std::string file;
  if (!FcInit()) return file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:bold"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* path = nullptr;
  // The path belongs to match, so it is copied before match is destroyed.
  if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
    file = reinterpret_cast<const char*>(path);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return file;
}

Fonts::~Fonts() {
  for (auto& [size, font] : open_) TTF_CloseFont(font);
}

// Never returns null. The map keeps ownership, so callers must not close the font.
TTF_Font* Fonts::At(int size) {
  auto it = open_.find(size);
  if (it != open_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(file_.c_str(), size);
  if (!font) {
    std::fprintf(stderr, "skingen: cannot open %s: %s\n", file_.c_str(), TTF_GetError());
    std::exit(1);
  }
  open_[size] = font;
  return font;
}

int Fonts::Width(int size, const char* text) {
  int w = 0, h = 0;
  TTF_SizeUTF8(At(size), text, &w, &h);
  return w;
}
