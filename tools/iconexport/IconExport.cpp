// Writes the program's icon group as the desktop's icon theme wants it: PNGs of
// every size a launcher or panel asks for (16 to 256 pixels) and a scalable SVG.
// The group's pictures are opaque; their background colour (the corner pixel's)
// becomes transparent here.
//   iconexport OUTPUT_DIR   writes OUTPUT_DIR/<size>x<size>/apps/NAME.png and
//                           OUTPUT_DIR/scalable/apps/NAME.svg
#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "resources/Resources.h"

namespace {

constexpr const char* IconName = "com.tarnwell.VexoCalculator";
constexpr int PngSizes[] = {16, 24, 32, 48, 64, 128, 256};

struct Picture {
  int size;
  std::vector<uint32_t> argb;
};

Picture WithTransparentBackground(const resources::IconPicture& icon) {
  Picture picture{icon.size, {}};
  uint32_t background = icon.pixels.front();
  for (uint32_t rgb : icon.pixels) picture.argb.push_back(rgb == background ? 0 : 0xFF000000 | rgb);
  return picture;
}

// Each output pixel averages the source area it covers (premultiplied by alpha), so
// both enlarging by whole factors and shrinking keep the picture's edges.
Picture Resample(const Picture& source, int size) {
  Picture out{size, std::vector<uint32_t>(size_t(size) * size_t(size))};
  const int n = source.size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double sum[4] = {0, 0, 0, 0}, weight = 0;
      for (int sy = y * n / size; sy < ((y + 1) * n + size - 1) / size; ++sy) {
        for (int sx = x * n / size; sx < ((x + 1) * n + size - 1) / size; ++sx) {
          double overlapX =
              std::min((x + 1.0) * n / size, sx + 1.0) - std::max(x * double(n) / size, double(sx));
          double overlapY =
              std::min((y + 1.0) * n / size, sy + 1.0) - std::max(y * double(n) / size, double(sy));
          double w = overlapX * overlapY;
          uint32_t p = source.argb[size_t(sy) * size_t(n) + size_t(sx)];
          double a = (p >> 24) / 255.0;
          sum[0] += w * a;
          sum[1] += w * a * ((p >> 16) & 0xFF);
          sum[2] += w * a * ((p >> 8) & 0xFF);
          sum[3] += w * a * (p & 0xFF);
          weight += w;
        }
      }
      double alpha = sum[0] / weight;
      uint32_t pixel = 0;
      if (alpha > 0) {
        auto channel = [&](double v) { return uint32_t(v / sum[0] + 0.5) & 0xFF; };
        pixel = (uint32_t(alpha * 255 + 0.5) << 24) | (channel(sum[1]) << 16) |
                (channel(sum[2]) << 8) | channel(sum[3]);
      }
      out.argb[size_t(y) * size_t(size) + size_t(x)] = pixel;
    }
  }
  return out;
}

// Each output pixel takes the one source pixel under its centre: at a size between
// two whole multiples the picture's lines come out one or two pixels wide, but
// every edge stays sharp where averaging would smear it across a pixel.
Picture Sample(const Picture& source, int size) {
  Picture out{size, std::vector<uint32_t>(size_t(size) * size_t(size))};
  const int n = source.size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      out.argb[size_t(y) * size_t(size) + size_t(x)] =
          source.argb[size_t((2 * y + 1) * n / (2 * size)) * size_t(n) +
                      size_t((2 * x + 1) * n / (2 * size))];
  return out;
}

// A size the group holds is taken as drawn, and a whole multiple of a picture is
// that picture enlarged. A size in between (24) is sampled from the largest
// picture below it: a small icon is read at a glance, so sharp beats smooth.
Picture IconOfSize(const std::vector<resources::IconPicture>& group, int size) {
  for (const resources::IconPicture& picture : group)  // largest first
    if (size % picture.size == 0) return Resample(WithTransparentBackground(picture), size);
  for (const resources::IconPicture& picture : group)
    if (picture.size < size) return Sample(WithTransparentBackground(picture), size);
  return Resample(WithTransparentBackground(group.front()), size);
}

void MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0755);
    if (slash == std::string::npos) return;
  }
}

bool WritePng(const Picture& picture, const std::string& path) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(picture.argb.data()), picture.size, picture.size, 32, picture.size * 4,
      SDL_PIXELFORMAT_ARGB8888);
  bool ok = surface && IMG_SavePNG(surface, path.c_str()) == 0;
  SDL_FreeSurface(surface);
  return ok;
}

// One rectangle per run of equal pixels in a row: exact at every scale.
bool WriteSvg(const Picture& picture, const std::string& path) {
  std::ofstream svg(path);
  int n = picture.size;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " << n << ' ' << n
      << "\" width=\"" << n << "\" height=\"" << n << "\" shape-rendering=\"crispEdges\">\n";
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n;) {
      uint32_t p = picture.argb[size_t(y) * size_t(n) + size_t(x)];
      int end = x + 1;
      while (end < n && picture.argb[size_t(y) * size_t(n) + size_t(end)] == p) ++end;
      if (p >> 24) {
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%06X", p & 0xFFFFFF);
        svg << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x
            << "\" height=\"1\" fill=\"" << colour << "\"/>\n";
      }
      x = end;
    }
  }
  svg << "</svg>\n";
  return bool(svg);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: iconexport OUTPUT_DIR\n");
    return 2;
  }
  std::vector<resources::IconPicture> group = resources::IconGroup(resources::MainIcon);
  if (group.empty()) {
    std::fprintf(stderr, "iconexport: the program has no icon group\n");
    return 1;
  }
  Picture largest = WithTransparentBackground(group.front());
  std::string root = argv[1];
  for (int size : PngSizes) {
    std::string folder = root + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    MakeFolders(folder);
    if (!WritePng(IconOfSize(group, size), folder + "/" + IconName + ".png")) {
      std::fprintf(stderr, "iconexport: cannot write %s\n", folder.c_str());
      return 1;
    }
  }
  std::string scalable = root + "/scalable/apps";
  MakeFolders(scalable);
  if (!WriteSvg(largest, scalable + "/" + IconName + ".svg")) return 1;
  return 0;
}
