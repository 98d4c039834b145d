// A private folder for one test, benchmark or fuzz run: made with mkdtemp, by default
// under the system's temporary folder, and removed with everything in it at the end.
// It needs no test framework, so the benchmarks and fuzz targets share it.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

class TempFolder {
 public:
  // A folder that cannot be made throws: a test reports it as its failure, a
  // benchmark or fuzz target stops.
  explicit TempFolder(const std::string& prefix, const std::filesystem::path& parent =
                                                     std::filesystem::temp_directory_path()) {
    std::string pattern = (parent / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
      throw std::system_error(errno, std::generic_category(), "cannot make a folder for " + prefix);
    }
    path_ = pattern;
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};
