// Where the face files that fontconfig chose are remembered between runs, so that a
// normal start opens its font without reading fontconfig's configuration at all.
// The cache is a small text file in the device's cache folder; it holds for as long
// as fontconfig's configuration files and caches keep their sizes and times, and an
// entry is used only while its file is still a regular file.
#pragma once

#include <string>
#include <utility>
#include <vector>

// A face file and the index of the face in it: what fontconfig chose, and what a
// font opens.
struct FaceChoice {
  std::string path;
  int index = 0;
};

// The face remembered for a request ("sans-serif/700/0": family, OpenType weight, italic); false
// when there is none, the cache is stale or no cache folder is configured.
bool RecallFaceChoice(const std::string& request, FaceChoice* choice);
// Remembers a face that fontconfig chose; a failure to write is silent (it is a cache).
void RememberFaceChoice(const std::string& request, const FaceChoice& choice);
// Remembers several in one write of the cache.
void RememberFaceChoices(const std::vector<std::pair<std::string, FaceChoice>>& learnt);
// Forgets what was read, so the next recall reads the file again.
void ForgetFaceChoices();
