/*
 * Packs a row of 32-bit pixels into one bit per pixel, first pixel in the top bit, with a set bit
 * for every pixel that is not light, and reports whether every pixel was light or dark.
 * PackTwoColoursFast does eight pixels at a time with SSE2 compares and hands the last fewer than
 * eight to PackTwoColours; without SSE2 it is PackTwoColours itself. Either way line receives
 * (width + 7) / 8 bytes.
 */
#include "PackTwoColours.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Eight pixels make a byte without a branch: most rows are their own at small module sizes.
bool PackTwoColours(const std::uint32_t* src, int width, std::uint32_t light, std::uint32_t dark,
                    std::uint8_t* line) {
  // A pixel of a third colour does not stop the packing: it is packed as dark, and the row is
  // still written in full before the result is given.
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
    // With width 11, x is 8 and left is 3: bits 101 become 0b10100000, so the unused low bits of
    // the last byte are zero.
    const int left = width - x;
    for (; x < width; ++x) {
      byte = (byte << 1) | static_cast<unsigned>(src[x] != light);
      stray |= static_cast<unsigned>(src[x] != light && src[x] != dark);
    }
    *line = static_cast<std::uint8_t>(byte << (8 - left));
  }
  return stray == 0;
}

#if defined(__SSE2__)

namespace {

// A byte's bits in the opposite order: the vector compare gives the first pixel the lowest bit.
constexpr std::array<std::uint8_t, 256> kReversed = [] {
  std::array<std::uint8_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned reversed = 0;
    // Bit b of i goes to bit 7 - b, so 0b00000011 becomes 0b11000000.
    for (int bit = 0; bit < 8; ++bit) reversed |= ((i >> bit) & 1u) << (7 - bit);
    table[i] = static_cast<std::uint8_t>(reversed);
  }
  return table;
}();

}  // namespace

bool PackTwoColoursFast(const std::uint32_t* src, int width, std::uint32_t light,
                        std::uint32_t dark, std::uint8_t* line) {
  const __m128i lights = _mm_set1_epi32(static_cast<int>(light));
  const __m128i darks = _mm_set1_epi32(static_cast<int>(dark));
  __m128i known = _mm_set1_epi32(-1);  // all ones while every pixel is one of the two
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    // Unaligned loads, so src needs no particular alignment; the two loads read pixels x to x + 7.
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x + 4));
    const __m128i firstLight = _mm_cmpeq_epi32(first, lights);
    const __m128i secondLight = _mm_cmpeq_epi32(second, lights);
    known = _mm_and_si128(known, _mm_or_si128(firstLight, _mm_cmpeq_epi32(first, darks)));
    known = _mm_and_si128(known, _mm_or_si128(secondLight, _mm_cmpeq_epi32(second, darks)));
    // Each lane's sign bit puts pixel k at bit k, set when light. With only pixel 1 dark,
    // lightBits is 0b11111101, its complement 0b00000010, and reversed 0b01000000, the byte the
    // plain loop gives.
    const unsigned lightBits =
        static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(firstLight))) |
        (static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(secondLight))) << 4);
    *line++ = kReversed[~lightBits & 0xFFu];
  }
  // Every byte of known is still set only if every lane of every block matched light or dark.
  const bool known8 = _mm_movemask_epi8(known) == 0xFFFF;
  // The last pixels, fewer than eight, the plain way.
  const bool knownRest = x == width || PackTwoColours(src + x, width - x, light, dark, line);
  // Both the blocks of eight and the rest, if any, must have held only the two colours.
  return known8 && knownRest;
}

#else

bool PackTwoColoursFast(const std::uint32_t* src, int width, std::uint32_t light,
                        std::uint32_t dark, std::uint8_t* line) {
  return PackTwoColours(src, width, light, dark, line);
}

#endif
