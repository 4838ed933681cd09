// The PNG encoder behind TPngImage: a bitmap's pixels to the bytes of a PNG file, in memory.
// Private to the layer.
#pragma once

#ifndef PIXMARKO_LAYER_INTERNALS
#error "platform/internal/ is the layer's own: the program's logic includes the headers of platform/"
#endif

#include <cstddef>
#include <cstdint>
#include <vector>

class TBitmap;

// Appends the PNG file of the bitmap (at least 1 x 1) to file: with a palette of the colours it
// has when they are at most 256 (1, 2, 4 or 8 bits a pixel), else as 24-bit RGB; each row that
// repeats the row above is packed once. zlib's default level, filter none, as libpng's own
// defaults for a palette: small for a symbol at every module size. Returns false, with file
// as it was, when memory runs short.
bool EncodePng(const TBitmap& bitmap, std::vector<std::uint8_t>& file);

// Where the encoder's own working memory (libpng's and zlib's) comes from; null puts back
// std::malloc. Lets a test make the memory run short at the encoder.
using PngAllocate = void* (*)(std::size_t size);
void SetPngAllocator(PngAllocate allocate);
