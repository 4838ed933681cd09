// A two-colour PNG with zlib alone. libpng's work per row (a copy of the row, the "Up"
// differences of a row known to give zeros, a call into zlib) was as long as the rest of the save
// beside deflate; here a repeated row is one prepared row of zeros, and each row one call.
#include "PngTwoColours.h"

#include <zlib.h>

#include <cstdlib>
#include <memory>
#include <new>

namespace {

// libpng's own choices, kept so that the bytes are the same: its output buffer (an IDAT chunk
// each time it fills), and its narrowing of the window to a small image's data.
constexpr std::size_t kChunkBytes = 8192;
constexpr std::size_t kSmallImage = 16384;

void PutBE32(std::vector<std::uint8_t>& file, std::uint32_t value) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value >> 24),
                                 static_cast<std::uint8_t>(value >> 16),
                                 static_cast<std::uint8_t>(value >> 8),
                                 static_cast<std::uint8_t>(value)};
  file.insert(file.end(), bytes, bytes + 4);
}

void PutChunk(std::vector<std::uint8_t>& file, const char* type, const std::uint8_t* data,
              std::size_t size) {
  PutBE32(file, static_cast<std::uint32_t>(size));
  const auto* name = reinterpret_cast<const std::uint8_t*>(type);
  file.insert(file.end(), name, name + 4);
  if (size > 0) file.insert(file.end(), data, data + size);
  uLong crc = crc32(0, name, 4);
  if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
  PutBE32(file, static_cast<std::uint32_t>(crc));
}

struct Zlib {
  PngAllocate allocate;
};

// Ends the stream however the writing ends.
struct Stream {
  z_stream z{};
  bool open = false;
  ~Stream() {
    if (open) deflateEnd(&z);
  }
};

voidpf ZAlloc(voidpf opaque, uInt items, uInt size) {
  const PngAllocate allocate = static_cast<Zlib*>(opaque)->allocate;
  const std::size_t bytes = static_cast<std::size_t>(items) * size;
  return allocate != nullptr ? allocate(bytes) : std::malloc(bytes);
}

void ZFree(voidpf, voidpf block) { std::free(block); }

// The zlib header's window field narrowed to the data of a small image, as libpng does.
void NarrowHeader(std::uint8_t* data, std::size_t dataSize) {
  if (dataSize > kSmallImage) return;
  unsigned cmf = data[0];
  if ((cmf & 0x0f) != 8 || (cmf & 0xf0) > 0x70) return;
  unsigned cinfo = cmf >> 4;
  unsigned half = 1u << (cinfo + 7);
  if (dataSize > half) return;
  do {
    half >>= 1;
    --cinfo;
  } while (cinfo > 0 && dataSize <= half);
  cmf = (cmf & 0x0f) | (cinfo << 4);
  data[0] = static_cast<std::uint8_t>(cmf);
  unsigned flags = data[1] & 0xe0;
  flags += 0x1f - ((cmf << 8) + flags) % 0x1f;
  data[1] = static_cast<std::uint8_t>(flags);
}

}  // namespace

bool WriteTwoColourPng(const PackedRows& rows, const PngDeflate& deflate, PngAllocate allocate,
                       std::vector<std::uint8_t>& file) {
  try {
    static const std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    file.insert(file.end(), kSignature, kSignature + 8);
    std::uint8_t header[13] = {};
    for (int i = 0; i < 4; ++i) {
      header[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(rows.width) >> (24 - 8 * i));
      header[4 + i] =
          static_cast<std::uint8_t>(static_cast<std::uint32_t>(rows.height) >> (24 - 8 * i));
    }
    header[8] = 1;  // bits a pixel
    header[9] = 3;  // palette
    PutChunk(file, "IHDR", header, sizeof header);
    std::uint8_t palette[6];
    for (int i = 0; i < rows.colourCount; ++i) {
      palette[3 * i] = static_cast<std::uint8_t>(rows.colours[i] >> 16);
      palette[3 * i + 1] = static_cast<std::uint8_t>(rows.colours[i] >> 8);
      palette[3 * i + 2] = static_cast<std::uint8_t>(rows.colours[i]);
    }
    PutChunk(file, "PLTE", palette, 3 * static_cast<std::size_t>(rows.colourCount));

    const std::size_t lineBytes = rows.rowBytes + 1;
    const std::size_t dataSize = lineBytes * static_cast<std::size_t>(rows.height);
    int windowBits = deflate.windowBits;
    if (dataSize <= kSmallImage) {
      unsigned half = 1u << (windowBits - 1);
      while (dataSize + 262 <= half) {
        half >>= 1;
        --windowBits;
      }
    }
    if (windowBits == 8) windowBits = 9;
    // A repeated row filtered "Up" is its filter byte and zeros.
    std::vector<std::uint8_t> upRow(deflate.upOnRepeats ? lineBytes : 0, 0);
    if (deflate.upOnRepeats) upRow[0] = 2;
    // Not cleared: deflate writes what goes out.
    const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[kChunkBytes]);

    Zlib zlib{allocate};
    Stream holder;
    z_stream& stream = holder.z;
    stream.zalloc = ZAlloc;
    stream.zfree = ZFree;
    stream.opaque = &zlib;
    // A raw stream, with zlib's header and checksum put here: the checksum of a repeated row is
    // that of the row before it, combined in a few steps rather than summed over its bytes.
    if (deflateInit2(&stream, deflate.level, Z_DEFLATED, -windowBits, 8, deflate.strategy) !=
        Z_OK) {
      return false;
    }
    holder.open = true;
    // The stream's bytes go out an IDAT chunk at a time, each time the buffer fills, and the
    // rest at the end.
    auto emit = [&] {
      const std::size_t size = kChunkBytes - stream.avail_out;
      if (size > 0) PutChunk(file, "IDAT", out.get(), size);
      stream.next_out = out.get();
      stream.avail_out = static_cast<uInt>(kChunkBytes);
    };
    stream.next_out = out.get();
    stream.avail_out = static_cast<uInt>(kChunkBytes);
    const int levelFlags = deflate.strategy >= Z_HUFFMAN_ONLY || deflate.level < 2 ? 0
                           : deflate.level < 6                                      ? 1
                           : deflate.level == 6                                     ? 2
                                                                                    : 3;
    unsigned zlibHeader = (Z_DEFLATED + ((static_cast<unsigned>(windowBits) - 8) << 4)) << 8;
    zlibHeader |= static_cast<unsigned>(levelFlags) << 6;
    zlibHeader += 31 - zlibHeader % 31;
    *stream.next_out++ = static_cast<Bytef>(zlibHeader >> 8);
    *stream.next_out++ = static_cast<Bytef>(zlibHeader);
    stream.avail_out -= 2;
    NarrowHeader(out.get(), dataSize);

    const uLong upAdler = deflate.upOnRepeats ? adler32(1, upRow.data(), upRow.size()) : 1;
    uLong adler = 1;            // of the lines so far
    uLong lineAdler = 1;        // of the last row that is its own, alone
    bool lineAdlerKnown = false;
    for (int y = 0; y < rows.height; ++y) {
      const bool repeat = y > 0 && rows.offsets[y] == rows.offsets[y - 1];
      const std::uint8_t* line = deflate.upOnRepeats && repeat
                                     ? upRow.data()
                                     : rows.packed + rows.offsets[y];
      if (!repeat) lineAdlerKnown = false;
      // Combining costs a few divisions: a short line is quicker summed.
      if (!repeat || lineBytes < 64) {
        adler = adler32(adler, line, static_cast<uInt>(lineBytes));
      } else {
        if (!deflate.upOnRepeats && !lineAdlerKnown) {
          lineAdler = adler32(1, line, static_cast<uInt>(lineBytes));
          lineAdlerKnown = true;
        }
        adler = adler32_combine(adler, deflate.upOnRepeats ? upAdler : lineAdler,
                                static_cast<z_off_t>(lineBytes));
      }
      stream.next_in = const_cast<Bytef*>(line);
      stream.avail_in = static_cast<uInt>(lineBytes);
      const int flush = y + 1 == rows.height ? Z_FINISH : Z_NO_FLUSH;
      for (;;) {
        const int result = ::deflate(&stream, flush);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) return false;
        if (stream.avail_out == 0) emit();
        if (result == Z_STREAM_END || (flush == Z_NO_FLUSH && stream.avail_in == 0)) break;
      }
    }
    for (int shift = 24; shift >= 0; shift -= 8) {
      *stream.next_out++ = static_cast<Bytef>(adler >> shift);
      if (--stream.avail_out == 0) emit();
    }
    emit();
    PutChunk(file, "IEND", nullptr, 0);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
