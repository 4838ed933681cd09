#include "platform/LargeBlock.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <utility>

namespace {

// The size of a large page on x86-64 and most other systems; a block is placed on its
// boundaries, as the system backs only whole aligned stretches with large pages.
constexpr std::size_t kLargePage = std::size_t{2} << 20;
constexpr std::size_t kPage = 4096;

std::atomic<std::size_t> held{0};

std::size_t RoundUp(std::size_t size, std::size_t unit) { return (size + unit - 1) / unit * unit; }

}  // namespace

TLargeBlock::TLargeBlock(std::size_t size) {
  if (size == 0) return;
  // A block below one large page would gain nothing from the alignment.
  const bool large = size >= kLargePage;
  size_ = RoundUp(size, large ? kLargePage : kPage);
  const std::size_t mapped = large ? size_ + kLargePage : size_;
  void* map = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) {
    size_ = 0;
    throw std::bad_alloc();
  }
  auto* start = static_cast<char*>(map);
  if (large) {
    // The stretch on a large-page boundary kept, the ends before and after it unmapped.
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    char* aligned = start + (RoundUp(address, kLargePage) - address);
    if (aligned > start) munmap(start, static_cast<std::size_t>(aligned - start));
    char* end = aligned + size_;
    if (start + mapped > end) munmap(end, static_cast<std::size_t>(start + mapped - end));
    start = aligned;
    // Only a hint: where the system offers no large pages, small ones serve as before.
    madvise(start, size_, MADV_HUGEPAGE);
  }
  data_ = start;
  held += size_;
}

TLargeBlock::~TLargeBlock() {
  if (data_ == nullptr) return;
  munmap(data_, size_);
  held -= size_;
}

TLargeBlock::TLargeBlock(TLargeBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

TLargeBlock& TLargeBlock::operator=(TLargeBlock&& other) noexcept {
  if (this != &other) {
    TLargeBlock gone(std::move(*this));
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

std::size_t TLargeBlock::HeldBytes() { return held; }
