// The fast road for a picture of two colours (a symbol): its PNG file written with zlib alone,
// byte for byte the file that EncodePng's libpng road writes with the same settings. Private to
// the layer; the PNG image tests compare the two.
#pragma once

#include "LayerOnly.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "PngEncoder.h"

// The picture's rows at one bit a pixel, each led by its filter byte (0): row y at offsets[y].
// A row packed once serves every row that holds its pixels, so row y holds the pixels of the row
// above exactly when their offsets are the same.
struct PackedRows {
  int width = 0;
  int height = 0;
  std::uint32_t colours[2] = {0, 0};  // light, then dark; one when the picture has one colour
  int colourCount = 1;
  std::size_t rowBytes = 0;
  const std::uint8_t* packed = nullptr;
  const std::size_t* offsets = nullptr;
};

// Appends the file to file; false when memory runs short (file then holds a part: the caller
// cuts it back). allocate is where zlib's working memory comes from (null: std::malloc).
bool WriteTwoColourPng(const PackedRows& rows, const PngDeflate& deflate, PngAllocate allocate,
                       std::vector<std::uint8_t>& file);
