// Memory taken straight from the system for data that grows by megabytes (a listing of a
// million data sets): the system may back a block with large pages, so that filling it takes
// one page fault every 2 MiB instead of every 4 KiB, and a block goes back to the system as
// soon as it is released.
#pragma once

#include <cstddef>

class TLargeBlock {
 public:
  // At least size bytes, not cleared. Throws std::bad_alloc when the system has no room.
  explicit TLargeBlock(std::size_t size);
  ~TLargeBlock();
  TLargeBlock(TLargeBlock&& other) noexcept;
  TLargeBlock& operator=(TLargeBlock&& other) noexcept;
  TLargeBlock(const TLargeBlock&) = delete;
  TLargeBlock& operator=(const TLargeBlock&) = delete;

  char* data() const { return data_; }
  std::size_t size() const { return size_; }

  // The bytes held in large blocks by the whole process, for the benchmarks' accounts.
  static std::size_t HeldBytes();

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
};
