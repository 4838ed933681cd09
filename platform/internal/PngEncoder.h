// The PNG encoder behind TPngImage: a bitmap's pixels to the bytes of a PNG file, in memory.
// Private to the layer.
#pragma once

#include "LayerOnly.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TBitmap;

// Appends the PNG file of the bitmap (at least 1 x 1) to file: with a palette of the colours it
// has when they are at most 256 (1, 2, 4 or 8 bits a pixel), else as 24-bit RGB; each row that
// repeats the row above is packed once. Deflated at level 8 with a window and row filters
// ("Up" on repeated rows where rows are wide) chosen from the picture's shape: small for a
// symbol at every module size. Returns false, with file as it was, when memory runs short.
bool EncodePng(const TBitmap& bitmap, std::vector<std::uint8_t>& file);
// The same by libpng whatever the colours: the plain road that EncodePng's own writer for two
// colours (PngTwoColours.h) is checked against.
bool EncodePngWithLibpng(const TBitmap& bitmap, std::vector<std::uint8_t>& file);

// How EncodePng deflates a picture whose rows take rowBytes each, height rows of which ownRows
// are not repeats of the row above: what a benchmark's plain writer must do the same.
struct PngDeflate {
  // Level 8 takes the longest matches (258 bytes) that a run of repeated rows offers; level 6
  // stops short of them (a version 40 symbol at 40 pixels a module came out 13 times larger).
  int level = 8;
  int windowBits = 9;  // zlib's smallest
  bool upOnRepeats = false;  // a repeated row filtered "Up"; every other row "None"
  int strategy = 0;          // zlib's default (libpng would take "filtered" once "Up" is in use)
};
PngDeflate PngDeflateFor(std::size_t rowBytes, std::size_t height, std::size_t ownRows);

// Where the encoder's own working memory (libpng's and zlib's) comes from; null puts back
// std::malloc. Lets a test make the memory run short at the encoder.
using PngAllocate = void* (*)(std::size_t size);
void SetPngAllocator(PngAllocate allocate);
