// What the fuzz targets share: one main window per process on Qt's offscreen platform, a
// prompter that answers every box at once and remembers what it showed, a scratch folder on a
// tmpfs, and a check that stops the process (a broken expectation counts as a crash).
#pragma once

#include <climits>
#include <cstdint>
#include <string>

#include "mainwindow/UPpal.h"

// The process's one main window, made on the first call: offscreen Qt under a Spanish locale
// (decimal comma) when one is installed, the silent prompter, XDG_DATA_HOME in the scratch
// folder. Targets reuse it; each input sets the fields it needs.
TForm_QR* FuzzForm();

// The boxes shown since the last call (their number and the last one's text), then forgets them.
struct ShownBoxes {
  int count = 0;
  BoxKind kind = BoxKind::MessageBox;
  UnicodeString text;
};
ShownBoxes TakeBoxes();

// A folder made once per process under /dev/shm (a tmpfs), else under the temporary folder;
// removed when the process exits normally.
const std::string& FuzzFolder();

// The names in a folder, sorted, "/"-joined; for "nothing left behind" checks.
std::string FolderNames(const std::string& folder);

// Reports the broken expectation and aborts.
[[noreturn]] void FuzzFail(const char* file, int line, const char* what);
#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : FuzzFail(__FILE__, __LINE__, #condition))

// 32-bit integers that reach edge cases: a fuzz byte picks a table entry (0, 1, -1, the
// extremes and their neighbours) or a value in [low, high], or the next four bytes as they are.
class FuzzInput;
int EdgyInt(FuzzInput& in, int low, int high);

// A thin reader over the fuzz bytes; reads past the end give zeros.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::uint32_t U32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(Byte()) << (8 * i);
    return v;
  }
  int Int() { return static_cast<int>(U32()); }
  // A value in [low, high] (high - low below 2^32).
  long long Range(long long low, long long high) {
    const auto span = static_cast<std::uint64_t>(high - low) + 1;
    return low + static_cast<long long>(U32() % span);
  }
  std::size_t Remaining() const { return size_ - pos_; }
  const std::uint8_t* Rest() const { return data_ + pos_; }
  void Skip(std::size_t n) { pos_ += n < Remaining() ? n : Remaining(); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};
