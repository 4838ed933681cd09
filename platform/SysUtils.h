// Run-time library helpers of the VCL: Exception and EConvertError, the number conversions
// (StrToIntDef, StrToInt, IntToStr), ExtractFileExt, UTF8ToUnicodeString, the widening of
// narrow texts (the system's narrow code page is UTF-8 here), ForceDirectories, Now and the
// date and time texts in the user's own formats.
#pragma once

#include <string>

#include "platform/Types.h"

// The VCL's Exception is not a std::exception: handlers catch the two apart.
class Exception {
 public:
  explicit Exception(UnicodeString message) : message_(std::move(message)) {}
  virtual ~Exception() = default;
  const UnicodeString& Message() const { return message_; }

 private:
  UnicodeString message_;
};

class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// The whole text must be an integer of the signed 32-bit range, as the VCL reads it: leading
// blanks and a sign allowed, decimal digits, or hexadecimal after "$" or "0x"; otherwise the
// default / EConvertError with "'%s' is not a valid integer value".
int StrToIntDef(const UnicodeString& text, int defaultValue);
int StrToInt(const UnicodeString& text);
UnicodeString IntToStr(int value);

// printf-style formatting into a UTF-16 text (the format and the arguments are narrow).
UnicodeString FormatW(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The extension of a file name with its leading dot, "" when the last path element has none.
UnicodeString ExtractFileExt(const UnicodeString& fileName);

// UTF-8 to UTF-16; a null pointer gives the empty text. Invalid bytes become U+FFFD; a
// leading byte-order mark stays, as U+FEFF.
UnicodeString UTF8ToUnicodeString(const char* utf8);
UnicodeString UTF8ToUnicodeString(const char* utf8, std::size_t size);
UnicodeString UTF8ToUnicodeString(const std::string& utf8);
// The same decoding of size bytes into out, reusing its storage (not in the VCL); true when
// the bytes were well-formed UTF-8, so that the text's UTF-8 gives them back.
bool DecodeUtf8(const char* utf8, std::size_t size, UnicodeString& out);

// Appends the UTF-8 bytes of one character (a code point that is not a surrogate) to bytes (not
// in the VCL): the one encoder of the program's UTF-8, inline for the loops over long texts.
inline void AppendUtf8(char32_t character, std::string& bytes) {
  const char32_t u = character;
  if (u < 0x80) {
    bytes.push_back(static_cast<char>(u));
  } else if (u < 0x800) {
    bytes.push_back(static_cast<char>(0xC0 | (u >> 6)));
    bytes.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else if (u < 0x10000) {
    bytes.push_back(static_cast<char>(0xE0 | (u >> 12)));
    bytes.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    bytes.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else {
    bytes.push_back(static_cast<char>(0xF0 | (u >> 18)));
    bytes.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
    bytes.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    bytes.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
}

// Widening with the system's narrow (ANSI) code page, which is UTF-8 on this platform.
UnicodeString NarrowToUnicode(const std::string& narrow);
// The inverse, for handing texts to the system (file names): UTF-8, and each lone surrogate
// U+DC80..U+DCFF back to the byte that FileNameToUnicode kept in it.
std::string UnicodeToSystemNarrow(const UnicodeString& text);
// A file name as the system gives it: its UTF-8 characters decoded, and each byte that starts
// no character kept as a lone surrogate U+DC80..U+DCFF, so that UnicodeToSystemNarrow gives
// back exactly these bytes.
UnicodeString FileNameToUnicode(const std::string& bytes);

// Creates the folder and every missing folder above it; true when it exists afterwards.
// A failure leaves its errno as the last error (GetLastError).
bool ForceDirectories(const UnicodeString& dir);

// The local date and time.
TDateTime Now();
// A TDateTime as text in the user's short date format, long time format, and both.
UnicodeString DateToStr(TDateTime value);
UnicodeString TimeToStr(TDateTime value);
UnicodeString DateTimeToStr(TDateTime value);
