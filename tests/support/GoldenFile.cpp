// Reading, comparing and regenerating the golden files under tests/data.
#include "tests/support/GoldenFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/Files.h"

void ExpectGolden(const std::string& name, const std::string& bytes) {
  // Golden files live under the source tree, not the build tree, so a regenerated file lands where
  // it is kept.
  const std::filesystem::path path =
      std::filesystem::path(PIXMARKO_SOURCE_DIR) / "tests" / "data" / name;
  const char* regenerate = std::getenv("PIXMARKO_REGENERATE_GOLDEN");
  // Only the exact value "1" regenerates; any other value compares. A regenerating run writes and
  // returns, so it never fails.
  if (regenerate != nullptr && std::string(regenerate) == "1") {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return;
  }
  // ASSERT returns from this function when the file is missing, so nothing is compared against
  // empty bytes.
  ASSERT_TRUE(std::filesystem::exists(path))
      << "no golden file " << path << " (PIXMARKO_REGENERATE_GOLDEN=1 writes it)";
  const std::string golden = Contents(path);
  // Bytes can be long: say where they first differ rather than print them whole.
  const auto diff = std::mismatch(golden.begin(), golden.end(), bytes.begin(), bytes.end());
  // With four iterators mismatch stops at the shorter range, so equal prefixes of different
  // lengths still fail, reporting the shorter length as the offset.
  EXPECT_TRUE(diff.first == golden.end() && diff.second == bytes.end())
      << path << ": " << golden.size() << " bytes golden, " << bytes.size()
      << " written; first difference at byte " << (diff.first - golden.begin());
}
