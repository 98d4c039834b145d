// Draws the bundled skins: two sets, the standard one and a high-contrast one for
// low vision, each with one layout per screen shape, rendered at standard and at
// VGA resolution into a GIF of three panels (normal face, pressed face, key map).
// The key map is painted in the exact key colours with no smoothing; the faces use
// antialiased rounded keys and legends in the system's bold sans font. Running it
// again gives the same files.
//
//   skingen OUTDIR [--font FILE]     (the high-contrast set goes to OUTDIR/HighContrast)

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "Fonts.h"
#include "GifWriter.h"
#include "SkinLayouts.h"
#include "SkinRender.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: skingen OUTDIR [--font FILE]\n");
    return 2;
  }
  std::string out = argv[1];
  std::string font;
  for (int i = 2; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--font") == 0) font = argv[++i];
  if (font.empty()) font = FindBoldSans();
  if (font.empty()) {
    std::fprintf(stderr, "skingen: no bold sans-serif font found (fontconfig)\n");
    return 1;
  }
  if (TTF_Init() != 0) {
    std::fprintf(stderr, "skingen: %s\n", TTF_GetError());
    return 1;
  }
  int status = 0;
  {
    Fonts fonts(font);
    for (const SkinSet& set : SkinSets) {
      const std::string folder = *set.folder ? out + "/" + set.folder : out;
      if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "skingen: cannot make %s: %s\n", folder.c_str(), std::strerror(errno));
        status = 1;
        continue;
      }
      for (const Layout& layout : set.layouts) {
        for (int scale : {1, 2}) {
          std::string name = std::string(layout.name) + (scale == 2 ? "_vga" : "") + ".gif";
          Skin skin = Render(layout, set.look, scale, fonts);
          std::printf("%s%s%s: panel %d x %d, display text size %d\n", set.folder,
                      *set.folder ? "/" : "", name.c_str(), skin.panelWidth, skin.height,
                      skin.displayTextSize);
          if (!WriteGif(folder + "/" + name, skin)) status = 1;
        }
      }
    }
  }
  TTF_Quit();
  return status;
}
