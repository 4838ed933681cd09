// A fresh folder for a benchmark's files: under $PIXMARKO_BENCH_DIR when set, else under
// /dev/shm (a tmpfs, so a file's cost is the program's and the kernel's, not the disk's), else
// /tmp.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

// The folder's path, or an empty string (with the reason on stderr) when it cannot be made.
inline std::string MakeScratchFolder() {
  namespace fs = std::filesystem;
  const char* base = std::getenv("PIXMARKO_BENCH_DIR");
  std::string dir = (fs::path(base != nullptr          ? base
                              : fs::exists("/dev/shm") ? "/dev/shm"
                                                       : "/tmp") /
                     "pixmarko-bench-XXXXXX")
                        .string();
  if (mkdtemp(dir.data()) == nullptr) {
    std::perror("mkdtemp");
    return {};
  }
  return dir;
}

}  // namespace bench
