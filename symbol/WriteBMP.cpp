#include "symbol/WriteBMP.h"

#include <qrencode.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "mainwindow/UPpal.h"

namespace {

constexpr std::int64_t kHeaderSize = 54;
constexpr std::int64_t kMaxFileSize = 0x7FFFFFFF;  // the BMP's size fields are 32-bit signed

void Put16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t value) {
  Put16(at, value);
  Put16(at + 2, value >> 16);
}

void FillHeaders(std::uint8_t* h, std::int32_t side, std::int32_t pixelBytes) {
  std::memset(h, 0, kHeaderSize);
  h[0] = 'B';
  h[1] = 'M';
  Put32(h + 2, static_cast<std::uint32_t>(kHeaderSize + pixelBytes));
  Put32(h + 10, kHeaderSize);
  Put32(h + 14, 40);
  Put32(h + 18, static_cast<std::uint32_t>(side));
  Put32(h + 22, static_cast<std::uint32_t>(-side));  // negative height: top row first
  Put16(h + 26, 1);
  Put16(h + 28, 24);
}

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

}  // namespace

bool WriteBMP(TForm_QR* form, const QRcode* symbol) {
  const std::int64_t moduleSize = form->ModuleSize;
  const std::int64_t w = symbol->width;
  const std::int64_t side = w * moduleSize;
  // A side beyond 65535 cannot fit the size fields anyway; bounding it first keeps the sums
  // below from overflowing.
  if (moduleSize < 1 || w < 1 || side > 0xFFFF) {
    ShowMessage(u"Memoria insuficiente.");
    return false;
  }
  std::int64_t stride = 3 * side;
  if (stride % 4 != 0) stride = stride / 4 * 4 + 4;
  const std::int64_t pixelBytes = side * stride;
  if (kHeaderSize + pixelBytes > kMaxFileSize) {
    ShowMessage(u"Memoria insuficiente.");
    return false;
  }

  // Headers and pixels in one block, so the stream gets the whole file in one write.
  std::unique_ptr<std::uint8_t, FreeDeleter> file(
      static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(kHeaderSize + pixelBytes))));
  if (!file) {
    ShowMessage(u"Memoria insuficiente.");
    return false;
  }
  FillHeaders(file.get(), static_cast<std::int32_t>(side), static_cast<std::int32_t>(pixelBytes));

  // One module's run of pixels in each colour; a module row is made once from these and then
  // copied for each of its pixel rows. Only the low byte of each component counts.
  const std::size_t cell = static_cast<std::size_t>(3 * moduleSize);
  std::unique_ptr<std::uint8_t[]> light(new std::uint8_t[cell]);
  std::unique_ptr<std::uint8_t[]> dark(new std::uint8_t[cell]);
  const int* bg = form->ColorFondoRGBA;
  const int* fg = form->ColorSimboloRGBA;
  for (std::size_t i = 0; i < cell; i += 3) {
    light[i] = static_cast<std::uint8_t>(bg[2]);
    light[i + 1] = static_cast<std::uint8_t>(bg[1]);
    light[i + 2] = static_cast<std::uint8_t>(bg[0]);
    dark[i] = static_cast<std::uint8_t>(fg[2]);
    dark[i + 1] = static_cast<std::uint8_t>(fg[1]);
    dark[i + 2] = static_cast<std::uint8_t>(fg[0]);
  }

  const std::size_t rowBytes = static_cast<std::size_t>(stride);
  const std::size_t padding = rowBytes - static_cast<std::size_t>(3 * side);
  std::uint8_t* pixels = file.get() + kHeaderSize;
  const unsigned char* data = symbol->data;
  for (std::int64_t r = 0; r < w; ++r) {
    std::uint8_t* first = pixels + static_cast<std::size_t>(r * moduleSize) * rowBytes;
    std::uint8_t* at = first;
    for (std::int64_t c = 0; c < w; ++c, at += cell) {
      std::memcpy(at, (data[r * w + c] & 1) ? dark.get() : light.get(), cell);
    }
    std::memset(at, 0, padding);
    for (std::int64_t k = 1; k < moduleSize; ++k) {
      std::memcpy(first + static_cast<std::size_t>(k) * rowBytes, first, rowBytes);
    }
  }

  auto* stream = new TMemoryStream;
  delete form->BmpStream;
  form->BmpStream = stream;
  stream->Write(file.get(), static_cast<long>(kHeaderSize + pixelBytes));
  return true;
}
