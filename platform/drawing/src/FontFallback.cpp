#include "platform/drawing/src/FontFallback.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "platform/drawing/src/FontFileCache.h"

namespace {

// What fontconfig gave for a character of a font's key in this run; an empty path
// when no font has it.
using FoundFaces = std::map<std::pair<FaceKey, char32_t>, FaceChoice>;

FoundFaces& Found() {
  static FoundFaces* found = new FoundFaces;
  return *found;
}

// "sans-serif/700/0/U+7DE8": the font-file cache's name for a character's face.
std::string RequestFor(const FaceKey& key, char32_t c) {
  char point[16];
  std::snprintf(point, sizeof point, "/U+%04X", unsigned(c));
  return RequestOf(key) + point;
}

bool Has(Face* face, char32_t c) { return face && IndexOf(*face, c) != 0; }

// Finds a face for each missing character: a remembered one, else fontconfig's
// answer for all of them at once, else its answer for the character alone.
void Resolve(const FaceKey& key, const std::vector<char32_t>& missing, LONG height, int dpi) {
  FoundFaces& found = Found();
  std::vector<char32_t> asked;
  for (char32_t c : missing) {
    if (found.count({key, c})) continue;
    FaceChoice remembered;
    if (RecallFaceChoice(RequestFor(key, c), &remembered) &&
        Has(OpenSizedFace(remembered, height, dpi), c))
      found[{key, c}] = remembered;
    else
      asked.push_back(c);
  }
  if (asked.empty()) return;
  const FaceChoice forAll = MatchFaceFile(key, asked);
  std::vector<std::pair<std::string, FaceChoice>> learnt;
  for (char32_t c : asked) {
    FaceChoice file = forAll;
    if (!Has(OpenSizedFace(file, height, dpi), c)) file = MatchFaceFile(key, {c});
    if (!Has(OpenSizedFace(file, height, dpi), c)) file = FaceChoice{};
    found[{key, c}] = file;
    if (!file.path.empty()) learnt.push_back({RequestFor(key, c), file});
  }
  RememberFaceChoices(learnt);
}

}  // namespace

std::vector<Face*> FacesForText(Face& face, const LOGFONTW& lf, int dpi,
                                const std::vector<char32_t>& points) {
  std::vector<Face*> faces(points.size(), &face);
  std::vector<char32_t> missing;
  for (char32_t c : points)
    if (!Has(&face, c)) missing.push_back(c);
  if (missing.empty()) return faces;
  std::sort(missing.begin(), missing.end());
  missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
  const FaceKey key = KeyOf(lf);
  Resolve(key, missing, lf.lfHeight, dpi);
  for (size_t i = 0; i < points.size(); ++i) {
    if (Has(&face, points[i])) continue;
    FaceChoice& file = Found()[{key, points[i]}];
    if (file.path.empty()) continue;
    if (Face* other = OpenSizedFace(file, lf.lfHeight, dpi))
      faces[i] = other;
    else
      file = FaceChoice{};  // gone or broken since: the box, without asking again
  }
  return faces;
}

void ForgetFallbackFaces() { Found().clear(); }
