// A PNG save that runs short of memory at any of the encoder's allocations ends in the
// memory-shortage message and leaves the earlier file as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/PngEncoder.h"
#include "platform/Vcl.h"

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

TEST(PngMemory, ShortageAtAnyAllocationEndsInTheMessageAndKeepsTheEarlierFile) {
  TBitmap bitmap;
  bitmap.SetSize(300, 200);
  bitmap.Canvas()->Brush()->Color = 0x000000;
  bitmap.Canvas()->FillRect(TRect{10, 10, 120, 90});
  const auto path = std::filesystem::temp_directory_path() / "pixmarko-png-memory.png";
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
  std::filesystem::remove(path);
}

}  // namespace
