// SetColorFromHex on any text (up to the first NUL of the fuzz bytes, at most 16 of them) over
// any earlier colour: no other length than 6 or 8 is accepted or changes anything; a text of
// hex digits alone is always accepted with exactly its pairs; nothing outside the four
// elements is touched.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "symbol/Writesvg.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  int before[4];
  for (int& v : before) v = EdgyInt(in, 0, 255);
  const std::size_t length = std::min<std::size_t>(in.Remaining(), 16);
  // Exactly the text and its terminator on the heap, so that a read past the end is reported.
  auto text = std::make_unique<char[]>(length + 1);
  std::memcpy(text.get(), in.Rest(), length);
  text[length] = '\0';
  const std::size_t n = std::strlen(text.get());

  auto rgba = std::make_unique<int[]>(4);  // alone on the heap: a write past it is reported
  std::memcpy(rgba.get(), before, sizeof before);
  const int result = SetColorFromHex(nullptr, rgba.get(), text.get());

  FUZZ_CHECK(result == 0 || result == -1);
  if (n != 6 && n != 8) {
    FUZZ_CHECK(result == -1);
    FUZZ_CHECK(std::memcmp(rgba.get(), before, sizeof before) == 0);
    return 0;
  }
  bool allHex = true;
  for (std::size_t i = 0; i < n; ++i) allHex = allHex && std::isxdigit(static_cast<unsigned char>(text[i]));
  if (allHex) {
    FUZZ_CHECK(result == 0);
    int pairs[4];
    for (std::size_t p = 0; p < n / 2; ++p) pairs[p] = HexValue(text[2 * p]) * 16 + HexValue(text[2 * p + 1]);
    // BBGGRR, or AABBGGRR with alpha first.
    const std::size_t first = n == 8 ? 1 : 0;
    FUZZ_CHECK(rgba[2] == pairs[first]);
    FUZZ_CHECK(rgba[1] == pairs[first + 1]);
    FUZZ_CHECK(rgba[0] == pairs[first + 2]);
    FUZZ_CHECK(rgba[3] == (n == 8 ? pairs[0] : 255));
  } else if (result == -1 && n == 6) {
    FUZZ_CHECK(rgba[3] == before[3]);  // a refused six-digit text never sets alpha
  }
  return 0;
}
