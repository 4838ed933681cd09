// WriteBMP on hand-built symbols (any width, random module bytes) at any module size and in any
// colours, 32-bit extremes included. Either the BMP is exactly what the format and the symbol
// say, pixel for pixel, or the writer refuses with "Memoria insuficiente." and the earlier
// stream stays; it never reads or writes outside its buffers.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "symbol/WriteBMP.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Pictures the writer would accept but whose pixels would take longer to check than a run is
// worth; the boundaries of the 32-bit fields are in the unit tests.
constexpr std::int64_t kLargestChecked = 2 << 20;

std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TForm_QR* form = FuzzForm();
  FuzzInput in(data, size);

  // Widths that fit in the records built here, or ones the writer must refuse unread: no module
  // size of 1 or more makes a picture of 26755 or more pixels a side fit in 2^31 - 1 bytes.
  static constexpr int kRefusedWidths[] = {INT_MIN, -65536, -1, 0, 26755, 65535, 65536, INT_MAX};
  const std::uint8_t widthPick = in.Byte();
  const bool smallWidth = widthPick >= 32;
  const int width = smallWidth ? static_cast<int>(in.Range(1, 300))
                               : kRefusedWidths[widthPick % std::size(kRefusedWidths)];
  const int moduleSize = EdgyInt(in, -2, 40);
  int light[4], dark[4];
  for (int& v : light) v = EdgyInt(in, 0, 255);
  for (int& v : dark) v = EdgyInt(in, 0, 255);

  // Exactly width x width module bytes on the heap (one byte for a refused width), from the
  // rest of the input repeated.
  const std::size_t modules = smallWidth ? static_cast<std::size_t>(width) * width : 1;
  auto bytes = std::make_unique<unsigned char[]>(modules);
  for (std::size_t i = 0; i < modules; ++i) {
    bytes[i] = in.Remaining() > 0 ? in.Rest()[i % in.Remaining()] : 0;
  }
  QRcode symbol{1, width, bytes.get()};

  // What the format allows: a side of at least one pixel whose file size fits in 31 bits.
  const std::int64_t side = static_cast<std::int64_t>(width) * moduleSize;
  std::int64_t stride = 0;
  std::int64_t pixelBytes = 0;
  bool fits = moduleSize >= 1 && width >= 1 && side <= 0xFFFF;
  if (fits) {
    stride = (3 * side + 3) / 4 * 4;
    pixelBytes = side * stride;
    fits = 54 + pixelBytes <= INT_MAX;
  }
  if (fits && pixelBytes > kLargestChecked) return 0;

  form->ModuleSize = moduleSize;
  std::memcpy(form->ColorFondoRGBA, light, sizeof light);
  std::memcpy(form->ColorSimboloRGBA, dark, sizeof dark);
  TMemoryStream* before = form->BmpStream;
  TakeBoxes();
  const bool written = WriteBMP(form, &symbol);
  const ShownBoxes boxes = TakeBoxes();

  if (!fits) {
    FUZZ_CHECK(!written);
    FUZZ_CHECK(form->BmpStream == before);
    FUZZ_CHECK(boxes.count == 1 && boxes.kind == BoxKind::SimpleMessage);
    FUZZ_CHECK(boxes.text == u"Memoria insuficiente.");
    return 0;
  }
  FUZZ_CHECK(written);
  FUZZ_CHECK(boxes.count == 0);
  const TMemoryStream* stream = form->BmpStream;
  FUZZ_CHECK(stream != nullptr);
  FUZZ_CHECK(stream->Size() == 54 + pixelBytes);
  FUZZ_CHECK(stream->Position() == stream->Size());
  const std::uint8_t* file = stream->Memory();
  static const std::uint8_t kConstantFields[] = {'B', 'M'};
  FUZZ_CHECK(std::memcmp(file, kConstantFields, 2) == 0);
  FUZZ_CHECK(Le32(file + 2) == 54 + pixelBytes);
  FUZZ_CHECK(Le32(file + 6) == 0 && Le32(file + 10) == 54 && Le32(file + 14) == 40);
  FUZZ_CHECK(Le32(file + 18) == static_cast<std::uint32_t>(side));
  FUZZ_CHECK(Le32(file + 22) == static_cast<std::uint32_t>(-side));
  FUZZ_CHECK((file[26] | file[27] << 8) == 1 && (file[28] | file[29] << 8) == 24);
  for (int offset = 30; offset < 54; offset += 4) FUZZ_CHECK(Le32(file + offset) == 0);

  // Each pixel row against the row its module row should give: the module's colour in every
  // pixel (blue, green, red: the low bytes), then zero padding.
  std::vector<std::uint8_t> expected(static_cast<std::size_t>(stride));
  for (std::int64_t r = 0; r < width; ++r) {
    std::fill(expected.begin(), expected.end(), 0);
    for (std::int64_t x = 0; x < side; ++x) {
      const int* colour = (bytes[r * width + x / moduleSize] & 1) ? dark : light;
      expected[3 * x] = static_cast<std::uint8_t>(colour[2]);
      expected[3 * x + 1] = static_cast<std::uint8_t>(colour[1]);
      expected[3 * x + 2] = static_cast<std::uint8_t>(colour[0]);
    }
    for (std::int64_t k = 0; k < moduleSize; ++k) {
      const std::uint8_t* row = file + 54 + (r * moduleSize + k) * stride;
      FUZZ_CHECK(std::memcmp(row, expected.data(), expected.size()) == 0);
    }
  }
  return 0;
}
