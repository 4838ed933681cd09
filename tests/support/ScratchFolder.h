// A fresh folder for a test (or a whole test process), removed with all it holds when its
// owner ends. Header-only, so that the fuzz targets and the benchmarks use it without the
// GoogleTest support.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class ScratchFolder {
 public:
  // Makes base/<name>-XXXXXX with a unique ending; throws std::system_error when it cannot.
  explicit ScratchFolder(const std::string& name,
                         const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    std::string dir = (base / (name + "-XXXXXX")).string();
    if (mkdtemp(dir.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(), "cannot make " + dir);
    }
    path_ = dir;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};
