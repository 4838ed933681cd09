// WideToNarrow on any wide C string (two fuzz bytes per unit, a unit 0 possibly inside):
// exactly one byte per unit before the first 0, the unit's own value below 256, else '?'.
#include <cstdint>
#include <vector>

#include "symbol/TextConv.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Exactly the units and their terminator on the heap, so a read past the end is reported.
  std::vector<char16_t> units(size / 2 + 1, u'\0');
  for (std::size_t i = 0; i + 1 < units.size(); ++i) {
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  const std::string narrow = WideToNarrow(units.data());
  std::size_t n = 0;
  while (units[n] != 0) ++n;
  FUZZ_CHECK(narrow.size() == n);
  for (std::size_t i = 0; i < n; ++i) {
    const char expected = units[i] < 256 ? static_cast<char>(units[i]) : '?';
    FUZZ_CHECK(narrow[i] == expected);
  }
  return 0;
}
