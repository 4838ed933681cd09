// The PNG save: the file holds exactly the bitmap's pixels whatever its colours and width, and a
// save that runs short of memory at any of the encoder's allocations ends in the
// memory-shortage message and leaves the earlier file as it was.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "BitmapAccess.h"
#include "PngEncoder.h"
#include "platform/Vcl.h"
#include "tests/support/Files.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TableRows.h"

namespace {

// The encoder's allocations that succeed before one fails.
int g_allocationsLeft = 0;

void* FailingAllocate(std::size_t size) {
  if (g_allocationsLeft == 0) return nullptr;
  --g_allocationsLeft;
  return std::malloc(size);
}

// Rows of colours from a small table, each row repeated a few times, as a symbol's are.
void Paint(TBitmap& bitmap, int colours) {
  std::uint32_t* bits = BitmapAccess::Bits(bitmap);
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      const unsigned k = static_cast<unsigned>((x * 7 + (y / 3) * 13) % colours);
      bits[static_cast<std::size_t>(y) * bitmap.Width() + x] = 0xFF000000u | (k * 0x010203u);
    }
  }
}

TEST(PngImage, TheFileHoldsThePixelsForAnyNumberOfColours) {
  const ScratchFolder dir("pixmarko-png");
  const auto path = dir / "colours.png";
  const struct {
    int colours, width, height;
  } rows[] = {{1, 5, 4}, {2, 13, 9}, {2, 16, 3}, {3, 11, 7}, {17, 9, 9}, {300, 40, 12}};
  ForEachRow(rows, [&](const auto& row) {
    SCOPED_TRACE(std::to_string(row.colours) + " colours, width " + std::to_string(row.width));
    TBitmap bitmap;
    bitmap.SetSize(row.width, row.height);
    Paint(bitmap, row.colours);
    TPngImage image;
    image.Assign(&bitmap);
    image.SaveToFile(NarrowToUnicode(path.string()));
    const QImage back =
        QImage(QString::fromStdString(path.string())).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(back.size(), QSize(row.width, row.height));
    for (int y = 0; y < row.height; ++y) {
      for (int x = 0; x < row.width; ++x) {
        ASSERT_EQ(back.pixel(x, y),
                  BitmapAccess::Bits(bitmap)[static_cast<std::size_t>(y) * row.width + x])
            << "at " << x << "," << y;
      }
    }
  });
}

// Dark or light for the module at (x, y), as scattered as a symbol's.
bool Scrambled(int x, int y) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y);
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return (h & 1) != 0;
}

// The two-colour writer of its own against libpng's road: the same bytes for pictures that take
// each of its branches.
TEST(PngImage, TheTwoColourWriterWritesLibpngsFile) {
  const struct {
    int width, height, run;  // run: the rows of a module, and its pixels across
  } shapes[] = {
      {1, 1, 1},       // one colour
      {29, 29, 1},     // no row repeats
      {222, 222, 6},   // runs of six rows, a narrowed window
      {1000, 100, 10}, // repeats of rows long enough that their checksums are combined
      {4100, 80, 20},  // rows beyond 512 bytes: the repeats go "Up"
      {400, 400, 1},   // more than one IDAT chunk
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.width) + " x " + std::to_string(shape.height));
    TBitmap painted;
    painted.SetSize(shape.width, shape.height);
    std::uint32_t* bits = BitmapAccess::Bits(painted);
    for (int y = 0; y < shape.height; ++y) {
      for (int x = 0; x < shape.width; ++x) {
        const bool dark = shape.width > 1 && Scrambled(x / shape.run, y / shape.run);
        bits[static_cast<std::size_t>(y) * shape.width + x] = dark ? 0xFF102030u : 0xFFF0E0D0u;
      }
    }
    TBitmap noted;  // the repeated rows noted, as in a shown symbol
    BitmapAccess::AssignPixels(noted, painted);
    std::vector<std::uint8_t> own, libpng;
    ASSERT_TRUE(EncodePng(noted, own));
    ASSERT_TRUE(EncodePngWithLibpng(noted, libpng));
    EXPECT_EQ(own, libpng);
  }
}

TEST(PngImage, ShortageAtAnyAllocationEndsInTheMessageAndKeepsTheEarlierFile) {
  // Two colours (the writer of its own) and three (libpng's road).
  for (const TColor third : {TColor(0x000000), TColor(0x0000FF)}) {
  SCOPED_TRACE(third == 0 ? "two colours" : "three colours");
  TBitmap bitmap;
  bitmap.SetSize(300, 200);
  bitmap.Canvas()->Brush()->Color = 0x000000;
  bitmap.Canvas()->FillRect(TRect{10, 10, 120, 90});
  bitmap.Canvas()->Brush()->Color = third;
  bitmap.Canvas()->FillRect(TRect{150, 10, 200, 90});
  const ScratchFolder dir("pixmarko-png");
  const auto path = dir / "memory.png";
  const UnicodeString name = NarrowToUnicode(path.string());
  SetPngAllocator(FailingAllocate);
  // Fails the first allocation, then the second, and so on, until the save needs no more.
  bool saved = false;
  for (int allowed = 0; allowed < 100 && !saved; ++allowed) {
    SCOPED_TRACE("allocations allowed: " + std::to_string(allowed));
    std::ofstream(path, std::ios::binary) << "the earlier file";
    g_allocationsLeft = allowed;
    try {
      TPngImage image;
      image.Assign(&bitmap);
      image.SaveToFile(name);
      saved = true;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), u"Memoria insuficiente.");
      EXPECT_EQ(Contents(path), "the earlier file");
    }
  }
  SetPngAllocator(nullptr);
  EXPECT_TRUE(saved);
  EXPECT_EQ(Contents(path).substr(1, 3), "PNG");
  }
}

}  // namespace
