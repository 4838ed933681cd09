// Text conversions for the places that need 8-bit text.
#pragma once

#include <string>

#include "platform/Types.h"

// UTF-16 to UTF-8 (a unit 0 inside the text is converted like any other). Throws
// std::range_error("bad conversion") on an unpaired surrogate.
std::string WideToUtf8(const UnicodeString& text);

// Narrowing by the classic locale, up to the first unit 0: a unit below 256 gives the byte of
// the same value, any other unit gives '?'. Never fails on content.
std::string WideToNarrow(const char16_t* text);
