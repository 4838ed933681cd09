#include "Heap.h"

#include <malloc.h>

#include <mutex>

namespace {

// Blocks up to this size come from the heap (the C library's own largest automatic choice);
// freed memory is given back only beyond the trim size.
constexpr int kMapThreshold = 32 << 20;
constexpr int kTrimThreshold = 256 << 20;

}  // namespace

void KeepFreedMemory() {
  static std::once_flag once;
  std::call_once(once, [] {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kMapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
#endif
  });
}

void GiveBackFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}
