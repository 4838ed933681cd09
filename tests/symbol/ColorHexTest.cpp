// The colours as hex text: a TColor's text form, and the parser's accepted and refused texts.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "symbol/TextConv.h"
#include "symbol/Writesvg.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TableRows.h"

namespace {

// The text form the callers make of a TColor.
std::string HexOf(TColor color) { return WideToNarrow(FormatW("%06X", color).c_str()); }

TEST(ColorHex, TextFormOfATColor) {
  EXPECT_EQ(HexOf(0x00FFFFFF), "FFFFFF");
  EXPECT_EQ(HexOf(0), "000000");
  EXPECT_EQ(HexOf(0x000080FF), "0080FF");
  EXPECT_EQ(HexOf(0x05123456), "5123456");   // seven digits: refused below
  EXPECT_EQ(HexOf(0x80102030), "80102030");  // eight digits: alpha first
}

TEST(ColorHex, ParsesAcceptedAndRefusedTexts) {
  using Rgba = std::array<int, 4>;
  const Rgba before{1, 2, 3, 4};
  const struct {
    const char* text;
    int result;
    Rgba after;
  } rows[] = {
      {"FFFFFF", 0, {255, 255, 255, 255}},
      {"000000", 0, {0, 0, 0, 255}},
      {"0080FF", 0, {255, 128, 0, 255}},
      {"abcdef", 0, {239, 205, 171, 255}},
      {"80102030", 0, {0x30, 0x20, 0x10, 0x80}},
      {"", -1, before},
      {"12345", -1, before},
      {"5123456", -1, before},
      {"123456789", -1, before},
      // sscanf stores what it read before it stopped; alpha is not set.
      {"12345G", -1, {0x05, 0x34, 0x12, 4}},
      {"GGGGGG", -1, before},
      {"1234567G", -1, {0x07, 0x56, 0x34, 0x12}},
  };
  ForEachRow(rows, [&](const auto& row) {
    SCOPED_TRACE(row.text);
    Rgba rgba = before;
    EXPECT_EQ(SetColorFromHex(nullptr, rgba.data(), row.text), row.result);
    EXPECT_EQ(rgba, row.after);
  });
}

}  // namespace
