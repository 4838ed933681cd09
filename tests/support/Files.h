// The whole content of a file, as bytes; empty when it cannot be read. Header-only, for the
// benchmarks too.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
