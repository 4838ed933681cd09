// Where a benchmark's scratch folder (tests/support/ScratchFolder.h, the tests' own) is made:
// under $PIXMARKO_BENCH_DIR when set, else under /dev/shm (a tmpfs, so a file's cost is the
// program's and the kernel's, not the disk's), else /tmp.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "tests/support/ScratchFolder.h"

namespace bench {

inline std::filesystem::path ScratchBase() {
  const char* base = std::getenv("PIXMARKO_BENCH_DIR");
  if (base != nullptr) return base;
  return std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
}

}  // namespace bench
