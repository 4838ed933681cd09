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
#include "tests/support/ScratchFolder.h"

namespace {

// The encoder's allocations that succeed before one fails.
int g_allocationsLeft = 0;

void* FailingAllocate(std::size_t size) {
  if (g_allocationsLeft == 0) return nullptr;
  --g_allocationsLeft;
  return std::malloc(size);
}

std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
  for (const auto& row : rows) {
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
  }
}

TEST(PngImage, ShortageAtAnyAllocationEndsInTheMessageAndKeepsTheEarlierFile) {
  TBitmap bitmap;
  bitmap.SetSize(300, 200);
  bitmap.Canvas()->Brush()->Color = 0x000000;
  bitmap.Canvas()->FillRect(TRect{10, 10, 120, 90});
  const ScratchFolder dir("pixmarko-png");
  const auto path = dir / "memory.png";
  const UnicodeString name = NarrowToUnicode(path.string());
  TPngImage image;
  image.Assign(&bitmap);
  SetPngAllocator(FailingAllocate);
  // Fails the first allocation, then the second, and so on, until the save needs no more.
  bool saved = false;
  for (int allowed = 0; allowed < 100 && !saved; ++allowed) {
    SCOPED_TRACE("allocations allowed: " + std::to_string(allowed));
    std::ofstream(path, std::ios::binary) << "the earlier file";
    g_allocationsLeft = allowed;
    try {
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

}  // namespace
