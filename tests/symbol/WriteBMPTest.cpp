// The BMP writer: sizes, padding, headers, pixels, golden files and the refusals of pictures
// too large to hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "symbol/WriteBMP.h"
#include "tests/support/GoldenFile.h"
#include "tests/support/TableRows.h"
#include "tests/symbol/SymbolTestSupport.h"

namespace {

// Every byte up to Size(), whatever the stream's Position.
std::vector<std::uint8_t> StreamBytes(const TMemoryStream* stream) {
  return std::vector<std::uint8_t>(stream->Memory(), stream->Memory() + stream->Size());
}

std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // Little-endian. The top byte is widened to 32 bits before the shift by 24, so a byte of 0x80 or
  // more does not shift into int's sign bit.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t Get16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// The whole expected file, pixel by pixel from the module under each pixel.
std::vector<std::uint8_t> ExpectedPixels(const HandSymbol& symbol, int moduleSize, int stride,
                                         const int dark[4], const int light[4]) {
  const int w = symbol.code.width;
  const int side = w * moduleSize;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * stride, 0);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // The module is found from the pixel. With module size 6, pixel (13, 7) reads module column
      // 2, row 1; only bit 0 counts.
      const bool isDark = symbol.bytes[(y / moduleSize) * w + x / moduleSize] & 1;
      const int* color = isDark ? dark : light;
      // Rows run top-down, stride bytes apart; the padding bytes at each row's end stay zero.
      std::uint8_t* at = &pixels[static_cast<std::size_t>(y) * stride + 3 * x];
      // The colours are given as R, G, B, A; the file holds blue, green, red and no alpha.
      at[0] = static_cast<std::uint8_t>(color[2]);
      at[1] = static_cast<std::uint8_t>(color[1]);
      at[2] = static_cast<std::uint8_t>(color[0]);
    }
  }
  return pixels;
}

using WriteBMPTest = BmpWriterTest;

// Named cases whose files are kept under tests/data/bmp (PIXMARKO_REGENERATE_GOLDEN=1 writes
// them afresh); run one alone with --gtest_filter='*Golden*/<name>'.
struct BmpCase {
  const char* name;
  int width, moduleSize;
  int symbolColor[4], backgroundColor[4];
};

// Each name becomes the test's name and the golden file bmp/<name>.bmp.
const BmpCase kBmpCases[] = {
    {"checkered_25_at_1", 25, 1, {0, 0, 0, 255}, {255, 255, 255, 255}},
    {"checkered_5_at_6_colours", 5, 6, {0x12, 0xAB, 0x0F, 255}, {255, 0, 128, 255}},
};

// A row prints as its name, so that the test's name stays readable and the same in every build.
void PrintTo(const BmpCase& row, std::ostream* out) { *out << row.name; }

class WriteBMPGolden : public BmpWriterTest, public testing::WithParamInterface<BmpCase> {};

TEST_P(WriteBMPGolden, StreamMatchesTheGoldenFile) {
  const BmpCase& row = GetParam();
  std::vector<unsigned char> raw;
  for (int i = 0; i < row.width * row.width; ++i) raw.push_back((i + i / row.width) % 2);
  HandSymbol symbol(row.width, raw);
  settings.moduleSize = row.moduleSize;
  // Only the colours and the module size change from the fixture's settings; the margin stays 0.
  std::copy(row.symbolColor, row.symbolColor + 4, settings.symbolColor);
  std::copy(row.backgroundColor, row.backgroundColor + 4, settings.backgroundColor);
  ASSERT_TRUE(Write(symbol));
  const std::vector<std::uint8_t> bytes = StreamBytes(stream);
  // The stream must equal the kept file byte for byte, header included.
  ExpectGolden(std::string("bmp/") + row.name + ".bmp", std::string(bytes.begin(), bytes.end()));
}

// Instances are named after the row, to match PrintTo.
INSTANTIATE_TEST_SUITE_P(Cases, WriteBMPGolden, testing::ValuesIn(kBmpCases),
                         [](const testing::TestParamInfo<BmpCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(WriteBMPTest, SizesPaddingAndHeaders) {
  const struct {
    // stride is 3 bytes per pixel, rounded up to a multiple of 4; pixelBytes = stride x side and
    // fileSize = 54 + pixelBytes. For example, 21 x 6 = 126 px gives 378 bytes, padded to 380; 380
    // x 126 = 47880, plus 54 is 47934.
    int width, moduleSize, stride, pixelBytes, fileSize;
  } rows[] = {
      {21, 6, 380, 47880, 47934},  // 378 rounded up: two padding bytes per row
      {21, 4, 252, 21168, 21222},  // already a multiple of 4: no padding
      {25, 1, 76, 1900, 1954},     // one padding byte per row
      {1, 1, 4, 4, 58},
  };
  ForEachRow(rows, [&](const auto& row) {
    SCOPED_TRACE(testing::Message() << row.width << " modules at " << row.moduleSize);
    // A checkered symbol, so that light and dark squares and the padding all show.
    std::vector<unsigned char> raw;
    for (int i = 0; i < row.width * row.width; ++i) raw.push_back((i + i / row.width) % 2);
    HandSymbol symbol(row.width, raw);
    settings.moduleSize = row.moduleSize;
    ASSERT_TRUE(Write(symbol));
    ASSERT_NE(stream, nullptr);
    const std::vector<std::uint8_t> b = StreamBytes(stream);
    ASSERT_EQ(b.size(), static_cast<std::size_t>(row.fileSize));
    const int side = row.width * row.moduleSize;
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    // Header offsets: 2 is the file size, 10 the 54-byte pixel offset, 14 the 40-byte info header,
    // and 18 and 22 the width and height.
    EXPECT_EQ(Get32(b, 2), static_cast<std::uint32_t>(row.fileSize));
    EXPECT_EQ(Get32(b, 6), 0u);  // both reserved fields
    EXPECT_EQ(Get32(b, 10), 54u);
    EXPECT_EQ(Get32(b, 14), 40u);
    EXPECT_EQ(static_cast<std::int32_t>(Get32(b, 18)), side);
    // The negative height marks a top-down file, matching the row order of ExpectedPixels.
    EXPECT_EQ(static_cast<std::int32_t>(Get32(b, 22)), -side);
    // One plane, 24 bits per pixel.
    EXPECT_EQ(Get16(b, 26), 1);
    EXPECT_EQ(Get16(b, 28), 24);
    // The six remaining fields are all zero.
    for (std::size_t at = 30; at < 54; at += 4) EXPECT_EQ(Get32(b, at), 0u) << "offset " << at;
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 54, b.end()),
              ExpectedPixels(symbol, row.moduleSize, row.stride, settings.symbolColor,
                             settings.backgroundColor));
    // The writer leaves the stream positioned at its end.
    EXPECT_EQ(stream->Position(), stream->Size());
  });
}

TEST_F(WriteBMPTest, EveryModuleSizeAndWidthPaintsExactlyItsBuffer) {
  // Module sizes around the writer's copy lengths, on widths from 1 to a version 40 symbol, with
  // a pattern whose runs end at every column somewhere.
  for (int width : {1, 2, 5, 21, 30, 177}) {
    std::vector<unsigned char> raw;
    // Each module gets 0 or 1 from a pattern with a period of 3.
    for (int i = 0; i < width * width; ++i) raw.push_back(((i * 7) / 3 + i / width) % 3 == 0);
    HandSymbol symbol(width, raw);
    // Width 177 is tried only up to module size 7 (1239 px a side); the other widths go up to 30.
    for (int moduleSize = 1; moduleSize <= (width == 177 ? 7 : 30); ++moduleSize) {
      SCOPED_TRACE(testing::Message() << width << " modules at " << moduleSize);
      settings.moduleSize = moduleSize;
      ASSERT_TRUE(Write(symbol));
      const int side = width * moduleSize;
      // For example, side 5: 15 bytes are rounded up to 16.
      const int stride = (3 * side + 3) / 4 * 4;
      const std::vector<std::uint8_t> b = StreamBytes(stream);
      ASSERT_EQ(b.size(), 54u + static_cast<std::size_t>(side) * stride);
      ASSERT_EQ(std::vector<std::uint8_t>(b.begin() + 54, b.end()),
                ExpectedPixels(symbol, moduleSize, stride, settings.symbolColor,
                               settings.backgroundColor));
    }
  }
}

TEST_F(WriteBMPTest, OnlyBitZeroMakesAModuleDarkAndAlphaIsIgnored) {
  // One row of module bytes: 0x01, 0x03, 0x81, 0xC1 dark; 0x00, 0x02, 0xC0 light.
  HandSymbol symbol(7, {0x01, 0x03, 0x81, 0xC1, 0x00, 0x02, 0xC0});
  const int red[4] = {255, 0, 0, 255};
  const int blue[4] = {0, 0, 255, 255};
  std::vector<std::uint8_t> withAlpha, withoutAlpha;
  for (int alpha : {255, 0}) {
    std::memcpy(settings.symbolColor, red, sizeof red);
    std::memcpy(settings.backgroundColor, blue, sizeof blue);
    settings.symbolColor[3] = alpha;
    // The second pass has both alphas at 0, the first has 255 and 127, so equal bytes show that
    // alpha is not written.
    settings.backgroundColor[3] = alpha / 2;
    settings.moduleSize = 2;
    ASSERT_TRUE(Write(symbol));
    (alpha == 255 ? withAlpha : withoutAlpha) = StreamBytes(stream);
  }
  EXPECT_EQ(withAlpha, withoutAlpha);
  const std::vector<std::uint8_t>& b = withAlpha;
  const int stride = 44;  // 14 pixels of 3 bytes, rounded up
  ASSERT_EQ(b.size(), 54u + 14 * stride);
  const std::uint8_t darkPixel[3] = {0x00, 0x00, 0xFF};
  const std::uint8_t lightPixel[3] = {0xFF, 0x00, 0x00};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 14; ++x) {
      // Modules 0-3 have bit 0 set and each spans 2 pixels, so pixels 0-7 are dark.
      const std::uint8_t* expected = x / 2 < 4 ? darkPixel : lightPixel;
      EXPECT_EQ(0, std::memcmp(&b[54 + y * stride + 3 * x], expected, 3)) << x << "," << y;
    }
  }
  EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 54, b.end()),
            ExpectedPixels(symbol, 2, stride, red, blue));
}

TEST_F(WriteBMPTest, ASecondCallReplacesTheStream) {
  HandSymbol first = HandSymbol::Light(21);
  HandSymbol second = HandSymbol::Light(25);
  settings.moduleSize = 1;
  ASSERT_TRUE(Write(first));
  ASSERT_TRUE(Write(second));
  ASSERT_NE(stream, nullptr);
  // 1954 is the second symbol's file (76 x 25 + 54), not the size of the first.
  EXPECT_EQ(stream->Size(), 54 + 1900);
  EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(WriteBMPTest, RefusesSizesThatCannotBeABmp) {
  HandSymbol previous = HandSymbol::Light(21);
  settings.moduleSize = 1;
  ASSERT_TRUE(Write(previous));
  // The stream from a good write, to show that refusals neither replace nor resize it.
  TMemoryStream* kept = stream;
  const long keptSize = kept->Size();

  HandSymbol v40 = HandSymbol::Light(177);
  HandSymbol one = HandSymbol::Light(1);
  // At 26755 px a row is 80265 bytes, padded to 80268, and 26755 x 80268 + 54 = 2147570394. 26754
  // px would give 2147383110, which is under 2^31 - 1.
  const struct {
    const char* name;
    const HandSymbol* symbol;
    int moduleSize;
  } rows[] = {
      {"module size 0", &v40, 0},
      {"negative module size", &v40, -3},
      {"most negative module size", &v40, INT_MIN},
      {"side over the size fields", &v40, 1000000},
      {"largest module size", &v40, INT_MAX},
      // 26755 pixels a side: 54 + 26755 x 80268 bytes is just over 2^31 - 1.
      {"file just over 2 GiB", &one, 26755},
  };
  ForEachRow(rows, [&](const auto& row) {
    SCOPED_TRACE(row.name);
    prompter.boxes.clear();
    settings.moduleSize = row.moduleSize;
    EXPECT_FALSE(Write(*row.symbol));
    // Each refusal raises exactly one ownerless box saying that memory is insufficient.
    EXPECT_EQ(prompter.boxes, (std::vector<RecordedBox>{{BoxKind::SimpleMessage, nullptr,
                                                          u"Memoria insuficiente.",
                                                          u"Pixmarko Klemvarto", MB_OK}}));
    // The same pointer and size: the earlier BMP is kept.
    EXPECT_EQ(stream, kept);
    EXPECT_EQ(stream->Size(), keptSize);
  });
}

}  // namespace
