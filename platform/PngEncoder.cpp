// The PNG encoder behind TPngImage, over libpng.
#include "PngEncoder.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

#include "BitmapAccess.h"
#include "platform/Graphics.h"

namespace {

PngAllocate g_allocate = nullptr;

png_voidp Allocate(png_structp, png_alloc_size_t size) {
  return g_allocate != nullptr ? g_allocate(size) : std::malloc(size);
}

void Release(png_structp, png_voidp block) { std::free(block); }

// libpng reports its errors by a jump back to the setjmp of Write; the jump passes no C++ frame
// (every callback catches what it raises), so no destructor is skipped.
void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

void Append(png_structp png, png_bytep data, png_size_t size) {
  auto* file = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  try {
    file->insert(file->end(), data, data + size);
  } catch (const std::bad_alloc&) {
    png_error(png, "out of memory");
  }
}

void Flush(png_structp) {}

// What the rows are packed into: the colours, and the bits a pixel takes.
struct Layout {
  std::vector<std::uint32_t> palette;  // empty: 24-bit RGB
  int depth = 8;
  std::size_t rowBytes = 0;
  bool rowsSeldomRepeat = false;  // two colours, and most rows differ from the one above
};

// The colours in the order they first appear, read on the rows that are their own; empty when
// there are more than 256.
std::vector<std::uint32_t> PaletteOf(const TBitmap& bitmap) {
  std::vector<std::uint32_t> palette;
  for (int y = 0; y < bitmap.Height(); ++y) {
    if (BitmapAccess::OriginOf(bitmap, y) != y) continue;
    const std::uint32_t* src = BitmapAccess::Row(bitmap, y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      // Most pixels are one of the first two colours.
      if (!palette.empty() &&
          (src[x] == palette[0] || (palette.size() > 1 && src[x] == palette[1]))) {
        continue;
      }
      if (std::find(palette.begin(), palette.end(), src[x]) == palette.end()) {
        if (palette.size() == 256) return {};
        palette.push_back(src[x]);
      }
    }
  }
  return palette;
}

void PackRow(const Layout& layout, const std::uint32_t* src, int width, std::uint8_t* line) {
  if (layout.palette.empty()) {
    for (int x = 0; x < width; ++x) {
      line[3 * x] = static_cast<std::uint8_t>(src[x] >> 16);
      line[3 * x + 1] = static_cast<std::uint8_t>(src[x] >> 8);
      line[3 * x + 2] = static_cast<std::uint8_t>(src[x]);
    }
    return;
  }
  std::memset(line, 0, layout.rowBytes);
  const int perByte = 8 / layout.depth;
  unsigned index = 0;
  for (int x = 0; x < width; ++x) {
    if (layout.palette[index] != src[x]) {
      index = static_cast<unsigned>(
          std::find(layout.palette.begin(), layout.palette.end(), src[x]) -
          layout.palette.begin());
    }
    const int shift = 8 - layout.depth * (x % perByte + 1);
    line[x / perByte] |= static_cast<std::uint8_t>(index << shift);
  }
}

// Packs a row of a two-colour picture at one bit a pixel, 1 where it is dark; false when a
// pixel is neither colour. Eight pixels make a byte without a branch: most rows are their own
// at small module sizes.
bool PackTwoColours(const std::uint32_t* src, int width, std::uint32_t light, std::uint32_t dark,
                    std::uint8_t* line) {
  unsigned stray = 0;
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    unsigned byte = 0;
    for (int k = 0; k < 8; ++k) {
      const std::uint32_t pixel = src[x + k];
      byte = (byte << 1) | static_cast<unsigned>(pixel != light);
      stray |= static_cast<unsigned>(pixel != light && pixel != dark);
    }
    *line++ = static_cast<std::uint8_t>(byte);
  }
  if (x < width) {
    unsigned byte = 0;
    const int left = width - x;
    for (; x < width; ++x) {
      byte = (byte << 1) | static_cast<unsigned>(src[x] != light);
      stray |= static_cast<unsigned>(src[x] != light && src[x] != dark);
    }
    *line = static_cast<std::uint8_t>(byte << (8 - left));
  }
  return stray == 0;
}

// The rows of a picture of at most two colours packed ahead, the rows that are their own only
// (the palette is then known in the same pass); false, with layout untouched, for more colours.
bool PackedAhead(const TBitmap& bitmap, Layout& layout, std::vector<std::uint8_t>& packed,
                 std::vector<std::size_t>& offsets) {
  const int w = bitmap.Width();
  const std::uint32_t light = BitmapAccess::Row(bitmap, 0)[0];
  std::uint32_t dark = light;
  for (int y = 0; y < bitmap.Height() && dark == light; ++y) {
    if (BitmapAccess::OriginOf(bitmap, y) != y) continue;
    const std::uint32_t* src = BitmapAccess::Row(bitmap, y);
    const std::uint32_t* other =
        std::find_if(src, src + w, [&](std::uint32_t pixel) { return pixel != light; });
    if (other != src + w) dark = *other;
  }
  const std::size_t rowBytes = (static_cast<std::size_t>(w) + 7) / 8;
  std::size_t own = 0;
  for (int y = 0; y < bitmap.Height(); ++y) own += BitmapAccess::OriginOf(bitmap, y) == y;
  packed.reserve(own * rowBytes);
  offsets.resize(static_cast<std::size_t>(bitmap.Height()));
  for (int y = 0; y < bitmap.Height(); ++y) {
    const int origin = BitmapAccess::OriginOf(bitmap, y);
    if (origin != y) {
      offsets[static_cast<std::size_t>(y)] = offsets[static_cast<std::size_t>(origin)];
      continue;
    }
    offsets[static_cast<std::size_t>(y)] = packed.size();
    packed.resize(packed.size() + rowBytes);
    if (!PackTwoColours(BitmapAccess::Row(bitmap, y), w, light, dark,
                        packed.data() + packed.size() - rowBytes)) {
      packed.clear();
      offsets.clear();
      return false;
    }
  }
  layout.palette = dark == light ? std::vector<std::uint32_t>{light}
                                 : std::vector<std::uint32_t>{light, dark};
  layout.depth = 1;
  layout.rowBytes = rowBytes;
  layout.rowsSeldomRepeat = 2 * own > static_cast<std::size_t>(bitmap.Height());
  return true;
}

// The libpng part: only plain data lives in this frame, as the error jump lands here.
// The rows come packed ahead (at offsets into packed), or are packed into line as they go.
bool Write(const TBitmap& bitmap, const Layout& layout, png_color* colours,
           const std::uint8_t* packed, const std::size_t* offsets, std::uint8_t* line,
           std::vector<std::uint8_t>* file) {
  png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning,
                                              nullptr, Allocate, Release);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, file, Append, Flush);
  const bool indexed = !layout.palette.empty();
  png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.Width()),
               static_cast<png_uint_32>(bitmap.Height()), layout.depth,
               indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (indexed) png_set_PLTE(png, info, colours, static_cast<int>(layout.palette.size()));
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  if (layout.rowsSeldomRepeat) {
    // One pixel a module: the packed bits are close to random, and deflate's string search
    // finds next to nothing in them (the file is 2-6 % smaller with it), so the rows are
    // Huffman-coded only. That leaves zlib's hash table unused; its size also sets the block
    // length, so the smallest whose block holds every row gives the same file without
    // clearing 64 KB for a few hundred bytes.
    png_set_compression_strategy(png, Z_HUFFMAN_ONLY);
    const std::size_t bytes = (layout.rowBytes + 1) * static_cast<std::size_t>(bitmap.Height());
    int memLevel = 1;
    while (memLevel < 8 && (std::size_t{1} << (memLevel + 6)) <= bytes) ++memLevel;
    png_set_compression_mem_level(png, memLevel);
  }
  png_write_info(png, info);
  for (int y = 0; y < bitmap.Height(); ++y) {
    if (packed != nullptr) {
      png_write_row(png, packed + offsets[y]);
      continue;
    }
    // A row that repeats the one above is the packed row already in line.
    if (BitmapAccess::OriginOf(bitmap, y) == y) {
      PackRow(layout, BitmapAccess::Row(bitmap, y), bitmap.Width(), line);
    }
    png_write_row(png, line);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void SetPngAllocator(PngAllocate allocate) { g_allocate = allocate; }

bool EncodePng(const TBitmap& bitmap, std::vector<std::uint8_t>& file) {
  const std::size_t size = file.size();
  try {
    Layout layout;
    std::vector<std::uint8_t> packed;
    std::vector<std::size_t> offsets;
    const bool ahead = PackedAhead(bitmap, layout, packed, offsets);
    if (!ahead) {
      layout.palette = PaletteOf(bitmap);
      const std::size_t count = layout.palette.size();
      layout.depth = count == 0 ? 8 : count <= 4 ? 2 : count <= 16 ? 4 : 8;
      const auto width = static_cast<std::size_t>(bitmap.Width());
      layout.rowBytes = count == 0 ? 3 * width : (width * layout.depth + 7) / 8;
    }
    std::vector<png_color> colours;
    for (std::uint32_t pixel : layout.palette) {
      colours.push_back(png_color{static_cast<png_byte>(pixel >> 16),
                                  static_cast<png_byte>(pixel >> 8), static_cast<png_byte>(pixel)});
    }
    // Room for what a symbol's file takes, so that libpng's small writes seldom grow it.
    file.reserve(size + 4096 + (ahead ? packed.size() / 4 : 0));
    std::vector<std::uint8_t> line(ahead ? 0 : layout.rowBytes);
    if (Write(bitmap, layout, colours.data(), ahead ? packed.data() : nullptr, offsets.data(),
              line.data(), &file)) {
      return true;
    }
  } catch (const std::bad_alloc&) {
  }
  file.resize(size);
  return false;
}
