// The last pixel block given back, kept for the next block of the same size. The plain way is
// std::malloc and std::free; tests/platform/BitmapDeferredTest shows that a bitmap on a block
// given back by another shows its own pixels only.
#include "PixelBlock.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace {

struct Spare {
  std::mutex mutex;
  std::uint32_t* block = nullptr;
  std::size_t count = 0;
};

Spare& TheSpare() {
  static Spare spare;
  return spare;
}

}  // namespace

std::uint32_t* TakePixelBlock(std::size_t count) {
  count = std::max<std::size_t>(count, 1);
  Spare& spare = TheSpare();
  {
    std::lock_guard<std::mutex> lock(spare.mutex);
    if (spare.block != nullptr && spare.count == count) {
      std::uint32_t* block = spare.block;
      spare.block = nullptr;
      return block;
    }
  }
  if (count > SIZE_MAX / 4) return nullptr;
  return static_cast<std::uint32_t*>(std::malloc(count * 4));
}

void GiveBackPixelBlock(std::uint32_t* block, std::size_t count) {
  if (block == nullptr) return;
  count = std::max<std::size_t>(count, 1);
  Spare& spare = TheSpare();
  std::uint32_t* older = nullptr;
  {
    std::lock_guard<std::mutex> lock(spare.mutex);
    older = spare.block;
    spare.block = block;
    spare.count = count;
  }
  std::free(older);
}
