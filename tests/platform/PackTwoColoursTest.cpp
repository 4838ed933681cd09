// The fast packing of a two-colour row against the plain one: the same bytes and the same answer
// for every width around the eight-pixel steps, for rows of both colours, of one colour, and
// with a pixel of a third colour at each place.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "PackTwoColours.h"

namespace {

void ExpectSamePacking(const std::vector<std::uint32_t>& row, std::uint32_t light,
                       std::uint32_t dark) {
  const int width = static_cast<int>(row.size());
  const std::size_t bytes = (row.size() + 7) / 8;
  // One byte more than the row needs, to see that nothing is written past it.
  std::vector<std::uint8_t> plain(bytes + 1, 0xA5), fast(bytes + 1, 0xA5);
  const bool plainKnown = PackTwoColours(row.data(), width, light, dark, plain.data());
  const bool fastKnown = PackTwoColoursFast(row.data(), width, light, dark, fast.data());
  ASSERT_EQ(fastKnown, plainKnown) << "width " << width;
  ASSERT_EQ(fast, plain) << "width " << width;
}

}  // namespace

TEST(PackTwoColours, TheFastPackingGivesThePlainBytes) {
  std::mt19937 random(11);
  const std::uint32_t light = 0xFFFFFF, dark = 0x102030, stray = 0xFFFFFE;
  std::vector<int> widths;
  for (int width = 0; width <= 41; ++width) widths.push_back(width);
  for (int width : {57, 65, 177, 1440, 7080, 7081}) widths.push_back(width);
  for (int width : widths) {
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
    for (auto& pixel : row) pixel = random() % 2 ? dark : light;
    ExpectSamePacking(row, light, dark);
    ExpectSamePacking(std::vector<std::uint32_t>(row.size(), dark), light, dark);
    // A picture of one colour: light and dark the same.
    ExpectSamePacking(std::vector<std::uint32_t>(row.size(), light), light, light);
    for (int at = 0; at < width; at += width > 100 ? 97 : 1) {
      std::vector<std::uint32_t> odd = row;
      odd[static_cast<std::size_t>(at)] = stray;
      ExpectSamePacking(odd, light, dark);
    }
  }
}
