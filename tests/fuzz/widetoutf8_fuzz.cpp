// WideToUtf8 on any sequence of UTF-16 units (two fuzz bytes per unit, little-endian): a
// well-formed text gives strict UTF-8 that decodes back to exactly the same units; any unpaired
// surrogate gives std::range_error "bad conversion" and nothing else.
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "symbol/TextConv.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

bool WellFormed(const UnicodeString& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u >= 0xDC00 && u <= 0xDFFF) return false;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    }
  }
  return true;
}

// Strict UTF-8 back to UTF-16: shortest forms only, no surrogates, nothing above U+10FFFF.
bool DecodeStrict(const std::string& bytes, UnicodeString& out) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    int extra;
    char32_t cp;
    if (b < 0x80) {
      extra = 0, cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1, cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, cp = b & 0x07;
    } else {
      return false;
    }
    if (bytes.size() - i <= static_cast<std::size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(bytes[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += 1 + static_cast<std::size_t>(extra);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  UnicodeString text(size / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  const bool wellFormed = WellFormed(text);
  try {
    const std::string utf8 = WideToUtf8(text);
    FUZZ_CHECK(wellFormed);
    UnicodeString back;
    FUZZ_CHECK(DecodeStrict(utf8, back));
    FUZZ_CHECK(back == text);
  } catch (const std::range_error& e) {
    FUZZ_CHECK(!wellFormed);
    FUZZ_CHECK(std::strcmp(e.what(), "bad conversion") == 0);
  }
  return 0;
}
