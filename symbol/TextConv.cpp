// UTF-16 to UTF-8 (refusing unpaired surrogates) and to the 8-bit narrow text.
#include "symbol/TextConv.h"

#include <stdexcept>

#include "platform/SysUtils.h"

namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string WideToUtf8(const UnicodeString& text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t u = text[i];
    if (IsHighSurrogate(text[i])) {
      if (i + 1 == text.size() || !IsLowSurrogate(text[i + 1])) {
        throw std::range_error("bad conversion");
      }
      u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (IsLowSurrogate(text[i])) {
      throw std::range_error("bad conversion");
    }
    AppendUtf8(u, out);
  }
  return out;
}

// The classic locale's narrowing, written out: the C library's own "C" locale may treat the
// units 0x80-0xFF as unnarrowable, while the program relies on them passing unchanged.
std::string WideToNarrow(const char16_t* text) {
  std::string out;
  if (text == nullptr) return out;
  for (const char16_t* p = text; *p != 0; ++p) {
    out += *p < 256 ? static_cast<char>(*p) : '?';
  }
  return out;
}
