// Memory for a bitmap's pixels.
//
// The generator makes a bitmap of the symbol, copies it into the shown picture and drops it,
// once for every "Generar". A block that size (tens of megabytes at the larger module sizes)
// comes straight from the system each time, and every page written costs a page fault again.
// The layer keeps the last block given back, and hands it out again for a block of the same
// size: the next symbol of that size writes over pages it already has.
#pragma once

#include "LayerOnly.h"

#include <cstddef>
#include <cstdint>

// A block of at least one pixel (count 0 gives one), its content undefined; null when memory
// is short.
std::uint32_t* TakePixelBlock(std::size_t count);

// Gives back a block taken for count pixels (null does nothing).
void GiveBackPixelBlock(std::uint32_t* block, std::size_t count);
