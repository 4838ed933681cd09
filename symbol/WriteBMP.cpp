// The BMP writer: headers, then rows of ready-made module cells, into a memory stream.
#include "symbol/WriteBMP.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/Classes.h"
#include "platform/Dialogs.h"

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

// The file header and the BITMAPINFOHEADER; every field not set here is 0.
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

// One module's pixels in a colour (B, G, R from the low bytes of R, G, B), followed by zeros
// up to the padded size.
std::vector<std::uint8_t> Cell(const int rgba[4], std::size_t pixels, std::size_t padded) {
  std::vector<std::uint8_t> cell(std::max(padded, 3 * pixels), 0);
  for (std::size_t i = 0; i < 3 * pixels; i += 3) {
    cell[i] = static_cast<std::uint8_t>(rgba[2]);
    cell[i + 1] = static_cast<std::uint8_t>(rgba[1]);
    cell[i + 2] = static_cast<std::uint8_t>(rgba[0]);
  }
  return cell;
}

// Paints the pixel row of one module row from the two cells. With Chunk > 0 the cells are
// copied with that fixed length (a few wide moves, no call) as long as the copy stays inside
// the row's pixels; what it writes past a cell lands in the cells to its right, which are
// painted over it. The remaining cells are copied exactly.
template <std::size_t Chunk>
std::uint8_t* PaintModuleRow(std::uint8_t* at, const unsigned char* modules, std::size_t w,
                             const std::uint8_t* light, const std::uint8_t* dark,
                             std::size_t cellBytes) {
  const std::size_t rowPixels = w * cellBytes;
  std::size_t fixed = 0;
  if (Chunk > 0 && rowPixels >= Chunk) fixed = std::min(w, (rowPixels - Chunk) / cellBytes + 1);
  // The cell is picked by indexing, not by a branch: the modules are as good as random, and a
  // mispredicted branch per module would cost more than the copy.
  std::size_t c = 0;
  for (; c < fixed; ++c, at += cellBytes) std::memcpy(at, (modules[c] & 1) ? dark : light, Chunk);
  for (; c < w; ++c, at += cellBytes) std::memcpy(at, (modules[c] & 1) ? dark : light, cellBytes);
  return at;
}

}  // namespace

bool WriteBMP(const SymbolSettings& settings, const QRcode& symbol, TMemoryStream*& stream) {
  const std::int64_t moduleSize = settings.moduleSize;
  const std::int64_t w = symbol.width;
  const std::int64_t side = w * moduleSize;
  // A side beyond 65535 cannot fit the size fields anyway; refusing it first keeps the
  // products below far from overflowing.
  bool fits = moduleSize >= 1 && w >= 1 && side <= 0xFFFF;
  std::int64_t stride = 0;
  std::int64_t pixelBytes = 0;
  if (fits) {
    stride = 3 * side;
    if (stride % 4 != 0) stride = stride / 4 * 4 + 4;
    pixelBytes = side * stride;
    fits = kHeaderSize + pixelBytes <= kMaxFileSize;
  }

  // Each module row is painted once as its first pixel row, from a light and a dark cell, with
  // its padding bytes 0, and then copied whole for the module's other pixel rows. The cells are
  // made first: once the BMP's memory is being written, nothing can fail any more.
  const std::size_t cellBytes = static_cast<std::size_t>(3 * moduleSize);
  const std::size_t chunk = cellBytes <= 16 ? 16 : cellBytes <= 32 ? 32 : cellBytes <= 64 ? 64 : 0;
  const auto pixelsPerCell = static_cast<std::size_t>(moduleSize);
  std::vector<std::uint8_t> light, dark;
  // The BMP is made in a new stream's own memory, which is installed only once complete: a
  // refusal or a shortage leaves the earlier stream as it was. A stream of the very size needed
  // is painted over instead (its memory is still in the caches, and nothing can fail there).
  std::unique_ptr<TMemoryStream> made;
  TMemoryStream* target = nullptr;
  if (fits) {
    try {
      light = Cell(settings.backgroundColor, pixelsPerCell, chunk);
      dark = Cell(settings.symbolColor, pixelsPerCell, chunk);
      if (stream != nullptr && stream->Size() == kHeaderSize + pixelBytes) {
        target = stream;
      } else {
        made = std::make_unique<TMemoryStream>();
        made->SetSize(static_cast<long>(kHeaderSize + pixelBytes));
        target = made.get();
      }
    } catch (const std::bad_alloc&) {
      made.reset();
      target = nullptr;
    }
  }
  if (target == nullptr) {
    ShowMessage(u"Memoria insuficiente.");
    return false;
  }
  std::uint8_t* file = target->Memory();
  FillHeaders(file, static_cast<std::int32_t>(side), static_cast<std::int32_t>(pixelBytes));

  auto paint = chunk == 16   ? PaintModuleRow<16>
               : chunk == 32 ? PaintModuleRow<32>
               : chunk == 64 ? PaintModuleRow<64>
                             : PaintModuleRow<0>;
  const std::size_t rowBytes = static_cast<std::size_t>(stride);
  const std::size_t padding = rowBytes - static_cast<std::size_t>(3 * side);
  std::uint8_t* pixels = file + kHeaderSize;
  for (std::int64_t r = 0; r < w; ++r) {
    std::uint8_t* first = pixels + static_cast<std::size_t>(r * moduleSize) * rowBytes;
    std::uint8_t* end = paint(first, symbol.data + r * w, static_cast<std::size_t>(w),
                              light.data(), dark.data(), cellBytes);
    std::memset(end, 0, padding);
    // The other pixel rows in doubling blocks (1, 2, 4... rows): a few large copies go faster
    // than many row-sized ones.
    for (std::int64_t done = 1; done < moduleSize;) {
      const std::int64_t count = std::min(done, moduleSize - done);
      std::memcpy(first + static_cast<std::size_t>(done) * rowBytes, first,
                  static_cast<std::size_t>(count) * rowBytes);
      done += count;
    }
  }

  target->SetPosition(target->Size());
  if (made) {
    delete stream;
    stream = made.release();
  }
  return true;
}
