// The text conversions: well-formed text byte for byte, unit zero, unpaired surrogates, and the
// narrow text's units below 256.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "symbol/TextConv.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TableRows.h"

namespace {

// One case: the UTF-16 input, its exact UTF-8, and its narrow form.
struct ConversionRow {
  const char* name;
  UnicodeString wide;
  std::string utf8;
  std::string narrow;
};

TEST(TextConv, ConvertsWellFormedTextByteForByte) {
  // The narrow form keeps units below 256 as single bytes and turns any other unit into '?', so a
  // surrogate pair gives two marks. In UTF-8 a pair becomes four bytes.
  const ConversionRow rows[] = {
      {"empty", u"", "", ""},
      {"ascii", u"Hola 123", "Hola 123", "Hola 123"},
      {"n tilde", u"\u00F1", "\xC3\xB1", "\xF1"},
      {"last two-byte unit", u"\u07FF", "\xDF\xBF", "?"},
      {"euro", u"\u20AC", "\xE2\x82\xAC", "?"},
      {"last BMP unit", u"\uFFFF", "\xEF\xBF\xBF", "?"},
      {"surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80", "??"},
      {"highest code point", u"\U0010FFFF", "\xF4\x8F\xBF\xBF", "??"},
      {"mixed", u"a\u00E9\u20AC\U0001F600z", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z",
       "a\xE9???z"},
      {"line breaks stay", u"a\r\nb\n", "a\r\nb\n", "a\r\nb\n"},
  };
  ForEachRow(rows, [](const ConversionRow& row) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(WideToUtf8(row.wide), row.utf8);
    EXPECT_EQ(WideToNarrow(row.wide.c_str()), row.narrow);
  });
}

TEST(TextConv, Utf8KeepsUnitZeroNarrowStopsThere) {
  // The length of 3 keeps the zero unit inside the string.
  const UnicodeString text(u"A\0B", 3);
  EXPECT_EQ(WideToUtf8(text), std::string("A\0B", 3));
  // The narrow conversion takes a C string, so it ends at the zero unit.
  EXPECT_EQ(WideToNarrow(text.c_str()), "A");
}

TEST(TextConv, UnpairedSurrogatesFailUtf8AndNarrowToQuestionMarks) {
  const struct {
    const char* name;
    UnicodeString wide;
    std::string narrow;
  } rows[] = {
      {"lone low first", u"\xDC00" u"A", "?A"},
      {"lone low after text", u"AB\xDC00", "AB?"},
      {"high then letter", u"\xD800" u"A", "?A"},
      {"high last", u"AB\xD800", "AB?"},
      {"two highs", u"\xD800\xD800\xDC00", "???"},
      {"low before high", u"\xDC00\xD800", "??"},
  };
  // An unpaired surrogate makes WideToUtf8 throw range_error. The narrow form still gives '?' per
  // unit, paired or not, so three units give three marks.
  ForEachRow(rows, [&](const auto& row) {
    SCOPED_TRACE(row.name);
    try {
      WideToUtf8(row.wide);
      ADD_FAILURE() << "no exception";
    } catch (const std::range_error& e) {
      EXPECT_STREQ(e.what(), "bad conversion");
    }
    EXPECT_EQ(WideToNarrow(row.wide.c_str()), row.narrow);
  });
}

TEST(TextConv, NarrowKeepsEveryUnitBelow256) {
  UnicodeString wide;
  std::string expected;
  for (int i = 0; i < 300; ++i) {
    // Units cycle through 1 to 255 and skip zero, which would end the C string; at i = 255 the
    // cycle restarts at 1.
    const char16_t unit = static_cast<char16_t>(1 + i % 255);
    wide += unit;
    expected += static_cast<char>(unit);
  }
  EXPECT_EQ(WideToNarrow(wide.c_str()), expected);
}

}  // namespace
