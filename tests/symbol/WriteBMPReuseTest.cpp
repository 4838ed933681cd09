// A BMP of the same size as the one in the stream is painted over it: the bytes are those of a
// fresh write, whatever the earlier BMP held.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "symbol/WriteBMP.h"
#include "tests/symbol/SymbolTestSupport.h"

namespace {

std::vector<std::uint8_t> Bytes(const TMemoryStream* stream) {
  return std::vector<std::uint8_t>(stream->Memory(), stream->Memory() + stream->Size());
}

using WriteBMPReuse = BmpWriterTest;

TEST_F(WriteBMPReuse, APaintedOverStreamHoldsExactlyTheFreshBmp) {
  std::mt19937 random(7);
  auto randomSymbol = [&](int width) {
    std::vector<unsigned char> raw(static_cast<std::size_t>(width) * width);
    for (unsigned char& module : raw) module = static_cast<unsigned char>(random() % 4);
    return raw;
  };
  for (int moduleSize : {1, 3, 6, 7}) {
    settings.moduleSize = moduleSize;
    HandSymbol first(25, randomSymbol(25));
    HandSymbol second(25, randomSymbol(25));
    // The fresh BMP of the second symbol, in another colour scheme first.
    delete stream;
    stream = nullptr;
    settings.backgroundColor[0] = 10;
    settings.symbolColor[2] = 200;
    ASSERT_TRUE(Write(second));
    const std::vector<std::uint8_t> fresh = Bytes(stream);
    // The same over the first symbol's BMP, written with other colours.
    settings.backgroundColor[0] = 99;
    ASSERT_TRUE(Write(first));
    const TMemoryStream* before = stream;
    settings.backgroundColor[0] = 10;
    ASSERT_TRUE(Write(second));
    EXPECT_EQ(stream, before);  // painted over, not replaced
    EXPECT_EQ(Bytes(stream), fresh) << "module size " << moduleSize;
    EXPECT_EQ(stream->Position(), stream->Size());
  }
  EXPECT_TRUE(prompter.boxes.empty());
}

}  // namespace
