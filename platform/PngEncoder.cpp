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
#include "PackTwoColours.h"
#include "PngTwoColours.h"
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
};

// For each row of the picture, the row whose pixels it holds (itself, or one it repeats), read
// once for the whole encoding.
using Origins = std::vector<int>;

Origins OriginsOf(const TBitmap& bitmap) {
  Origins origins(static_cast<std::size_t>(bitmap.Height()));
  for (int y = 0; y < bitmap.Height(); ++y) {
    origins[static_cast<std::size_t>(y)] = BitmapAccess::OriginOf(bitmap, y);
  }
  return origins;
}

// Whether row y holds the pixels of the row above: both repeat the same row. (A row may repeat
// one farther up, as the quiet zone's last rows repeat its first.)
bool RepeatsRowAbove(const Origins& origins, int y) {
  return y > 0 &&
         origins[static_cast<std::size_t>(y)] == origins[static_cast<std::size_t>(y) - 1];
}

// The rows that are not repeats of the one above.
std::size_t RowsUnlikeAbove(const Origins& origins) {
  std::size_t count = 0;
  for (std::size_t y = 0; y < origins.size(); ++y) {
    count += !RepeatsRowAbove(origins, static_cast<int>(y));
  }
  return count;
}

// How the picture's rows, packed as layout says, are deflated.
PngDeflate DeflateOf(const Origins& origins, const Layout& layout) {
  return PngDeflateFor(layout.rowBytes, origins.size(), RowsUnlikeAbove(origins));
}

// The rows that are their own, not repeats of another.
std::size_t OwnRows(const Origins& origins) {
  std::size_t own = 0;
  for (std::size_t y = 0; y < origins.size(); ++y) own += origins[y] == static_cast<int>(y);
  return own;
}

// The colours in the order they first appear, read on the rows that are their own; empty when
// there are more than 256.
std::vector<std::uint32_t> PaletteOf(const TBitmap& bitmap, const Origins& origins) {
  std::vector<std::uint32_t> palette;
  for (int y = 0; y < bitmap.Height(); ++y) {
    if (origins[static_cast<std::size_t>(y)] != y) continue;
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

// The rows of a picture of at most two colours packed ahead, the rows that are their own only
// (the palette is then known in the same pass), each led by its filter byte "None"; false, with
// layout untouched, for more colours.
bool PackedAhead(const TBitmap& bitmap, const Origins& origins, Layout& layout,
                 std::vector<std::uint8_t>& packed, std::vector<std::size_t>& offsets) {
  const int w = bitmap.Width();
  const std::uint32_t light = BitmapAccess::Row(bitmap, 0)[0];
  std::uint32_t dark = light;
  for (int y = 0; y < bitmap.Height() && dark == light; ++y) {
    if (origins[static_cast<std::size_t>(y)] != y) continue;
    const std::uint32_t* src = BitmapAccess::Row(bitmap, y);
    const std::uint32_t* other =
        std::find_if(src, src + w, [&](std::uint32_t pixel) { return pixel != light; });
    if (other != src + w) dark = *other;
  }
  const std::size_t rowBytes = (static_cast<std::size_t>(w) + 7) / 8;
  packed.reserve(OwnRows(origins) * (rowBytes + 1));
  offsets.resize(static_cast<std::size_t>(bitmap.Height()));
  for (int y = 0; y < bitmap.Height(); ++y) {
    const int origin = origins[static_cast<std::size_t>(y)];
    if (origin != y) {
      offsets[static_cast<std::size_t>(y)] = offsets[static_cast<std::size_t>(origin)];
      continue;
    }
    offsets[static_cast<std::size_t>(y)] = packed.size();
    packed.resize(packed.size() + 1 + rowBytes, 0);
    if (!PackTwoColoursFast(BitmapAccess::Row(bitmap, y), w, light, dark,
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
  return true;
}

// The libpng part: only plain data lives in this frame, as the error jump lands here.
// The rows come packed ahead (at offsets into packed, after their filter byte), or are packed
// into line as they go.
bool Write(const TBitmap& bitmap, const Origins& origins, const Layout& layout, png_color* colours,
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
  const PngDeflate deflate = DeflateOf(origins, layout);
  png_set_compression_level(png, deflate.level);
  png_set_compression_window_bits(png, deflate.windowBits);
  png_set_compression_strategy(png, deflate.strategy);
  // Each row gets its own filter below.
  png_set_filter(png, PNG_FILTER_TYPE_BASE,
                 deflate.upOnRepeats ? PNG_FILTER_NONE | PNG_FILTER_UP : PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < bitmap.Height(); ++y) {
    const bool repeats = RepeatsRowAbove(origins, y);
    // The first row keeps both filters, so that libpng sets itself up to keep the row above;
    // both give the row itself there, and libpng takes "None".
    if (deflate.upOnRepeats && y > 0) {
      png_set_filter(png, PNG_FILTER_TYPE_BASE, repeats ? PNG_FILTER_UP : PNG_FILTER_NONE);
    }
    if (packed != nullptr) {
      png_write_row(png, packed + offsets[y] + 1);
      continue;
    }
    // A row that repeats the one above is the packed row already in line.
    if (!repeats) PackRow(layout, BitmapAccess::Row(bitmap, y), bitmap.Width(), line);
    png_write_row(png, line);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

PngDeflate PngDeflateFor(std::size_t rowBytes, std::size_t height, std::size_t ownRows) {
  PngDeflate deflate;
  // Beyond 512 bytes a row, a copy of the row above is matches of 258 bytes with 8 or more
  // extra bits of distance apiece; as "Up" it is zeros, runs at distance one, and costs less.
  deflate.upOnRepeats = rowBytes + 1 > 512;
  // The window spans one run of equal rows (each row with its filter byte), on average, and no
  // more: farther matches cost more bits of distance than they save (the files at the small and
  // middle module sizes come out a few percent smaller), and its tables are quicker to set up.
  const std::size_t runBytes = (rowBytes + 1) * height / std::max<std::size_t>(ownRows, 1);
  while (deflate.windowBits < 15 && (std::size_t{1} << deflate.windowBits) < runBytes) {
    ++deflate.windowBits;
  }
  return deflate;
}

void SetPngAllocator(PngAllocate allocate) { g_allocate = allocate; }

namespace {

bool Encode(const TBitmap& bitmap, std::vector<std::uint8_t>& file, bool ownWriter) {
  const std::size_t size = file.size();
  try {
    Layout layout;
    std::vector<std::uint8_t> packed;
    std::vector<std::size_t> offsets;
    const Origins origins = OriginsOf(bitmap);
    const bool ahead = PackedAhead(bitmap, origins, layout, packed, offsets);
    // Room for what a symbol's file takes, so that the small writes seldom grow it.
    file.reserve(size + 4096 + (ahead ? packed.size() / 4 : 0));
    if (ahead && ownWriter) {
      PackedRows rows;
      rows.width = bitmap.Width();
      rows.height = bitmap.Height();
      rows.colourCount = static_cast<int>(layout.palette.size());
      for (int i = 0; i < rows.colourCount; ++i) rows.colours[i] = layout.palette[i];
      rows.rowBytes = layout.rowBytes;
      rows.packed = packed.data();
      rows.offsets = offsets.data();
      if (WriteTwoColourPng(rows, DeflateOf(origins, layout), g_allocate, file)) return true;
      file.resize(size);
      return false;
    }
    if (!ahead) {
      layout.palette = PaletteOf(bitmap, origins);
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
    std::vector<std::uint8_t> line(ahead ? 0 : layout.rowBytes);
    if (Write(bitmap, origins, layout, colours.data(), ahead ? packed.data() : nullptr, offsets.data(),
              line.data(), &file)) {
      return true;
    }
  } catch (const std::bad_alloc&) {
  }
  file.resize(size);
  return false;
}

}  // namespace

bool EncodePng(const TBitmap& bitmap, std::vector<std::uint8_t>& file) {
  return Encode(bitmap, file, true);
}

bool EncodePngWithLibpng(const TBitmap& bitmap, std::vector<std::uint8_t>& file) {
  return Encode(bitmap, file, false);
}
