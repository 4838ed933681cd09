// A real QR decoder for the tests: zbarimg, when installed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline bool HaveZbar() { return std::system("command -v zbarimg >/dev/null 2>&1") == 0; }

// What zbarimg reads from an image file, "" when it reads nothing. -Sbinary gives the symbol's
// bytes as they are, with no line end after them: without it zbar guesses a character set and
// takes UTF-8 for Shift JIS.
inline std::string DecodeWithZbar(const std::filesystem::path& image) {
  const std::string command = "zbarimg --raw -q -Sbinary '" + image.string() + "' 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}
