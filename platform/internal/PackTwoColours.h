// A row of a two-colour picture packed at one bit a pixel for its PNG file: 1 where the pixel is
// not the light colour, the first pixel in the highest bit, the last byte filled from the left.
// Private to the layer. The plain way and the fast one give the same bytes (a test compares them
// over many rows); the PNG encoder uses the fast one.
#pragma once

#include "LayerOnly.h"

#include <cstdint>

// Writes (width + 7) / 8 bytes at line; false when a pixel is neither light nor dark.
bool PackTwoColours(const std::uint32_t* src, int width, std::uint32_t light, std::uint32_t dark,
                    std::uint8_t* line);
// The same, eight pixels at a time with vector compares where the processor has them (SSE2, on
// every x86-64): at one pixel a module nearly every row is its own, and the plain loop's
// compares were a tenth of a small symbol's save.
bool PackTwoColoursFast(const std::uint32_t* src, int width, std::uint32_t light,
                        std::uint32_t dark, std::uint8_t* line);
