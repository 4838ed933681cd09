#include "platform/SysUtils.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QString>
#include <QStringDecoder>

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "QtBridge.h"
#include "platform/Windows.h"

namespace {

// The VCL's integer reading: leading blanks, an optional sign, then decimal digits, or hex
// after "$" or "0x"; the whole rest must be digits and the value must fit 32 bits.
bool ParseInt(const UnicodeString& text, int& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    negative = text[i] == u'-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == u'$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size()) return false;
  long long magnitude = 0;
  for (; i < text.size(); ++i) {
    char16_t c = text[i];
    int digit;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    else return false;
    magnitude = magnitude * base + digit;
    if (magnitude > 0x100000000LL) return false;
  }
  if (base == 16) {
    // Hex spells the 32 bits directly, as the VCL reads it.
    if (magnitude > 0xFFFFFFFFLL) return false;
    auto bits = static_cast<std::uint32_t>(magnitude);
    value = static_cast<int>(negative ? 0u - bits : bits);
    return true;
  }
  long long signedValue = negative ? -magnitude : magnitude;
  if (signedValue < INT32_MIN || signedValue > INT32_MAX) return false;
  value = static_cast<int>(signedValue);
  return true;
}

// A moment as the run-time library counts it: the milliseconds rounded once, the day the
// whole part towards zero, the time of day the distance from midnight of the fraction (so
// -1.25 is the day before the epoch's at 6:00). False when the count passes 64 bits.
bool SplitMoment(TDateTime value, qint64& day, int& msOfDay) {
  constexpr double kMsPerDay = 86400000.0;
  const double ms = std::round(value * kMsPerDay);
  if (!(std::fabs(ms) < 9.2e18)) return false;  // also NaN
  const auto count = static_cast<qint64>(ms);
  day = count / 86400000;
  msOfDay = static_cast<int>((count < 0 ? -count : count) % 86400000);
  return true;
}

// The date and the time of day apart: a QDateTime would look up the local time zone on every
// call (a stat of /etc/localtime), which a listing of many dates cannot afford. Invalid (an
// empty text) when the moment cannot be counted.
QDate ToQDate(TDateTime value) {
  qint64 day;
  int ms;
  if (!SplitMoment(value, day, ms)) return QDate();
  return QDate(1899, 12, 30).addDays(day);
}

QTime ToQTime(TDateTime value) {
  qint64 day;
  int ms;
  if (!SplitMoment(value, day, ms)) return QTime();
  return QTime(0, 0).addMSecs(ms);
}

// The user's formats, read once: asking the system locale costs more than the formatting.
const QLocale& UserLocale() {
  static const QLocale locale = QLocale::system();
  return locale;
}

const QString& ShortDateFormat() {
  static const QString format = UserLocale().dateFormat(QLocale::ShortFormat);
  return format;
}

const QString& LongTimeFormat() {
  // Qt's long time format carries the time zone; the VCL's does not.
  static const QString format = [] {
    QString f = UserLocale().timeFormat(QLocale::LongFormat);
    // The zone may stand alone ("HH:mm:ss t") or in brackets ("H:mm:ss (t)").
    f.remove(QRegularExpression(QStringLiteral("\\s*[(\\[]?t+[)\\]]?")));
    return f.trimmed();
  }();
  return format;
}

}  // namespace

int StrToIntDef(const UnicodeString& text, int defaultValue) {
  int value;
  return ParseInt(text, value) ? value : defaultValue;
}

int StrToInt(const UnicodeString& text) {
  int value;
  if (!ParseInt(text, value)) {
    throw EConvertError(u"'" + text + u"' is not a valid integer value");
  }
  return value;
}

UnicodeString IntToStr(int value) { return FormatW("%d", value); }

UnicodeString FormatW(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string buffer(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(buffer.data(), buffer.size() + 1, format, args);
  va_end(args);
  return NarrowToUnicode(buffer);
}

UnicodeString ExtractFileExt(const UnicodeString& fileName) {
  std::size_t slash = fileName.find_last_of(u"/\\:");
  std::size_t dot = fileName.rfind(u'.');
  if (dot == UnicodeString::npos || (slash != UnicodeString::npos && dot < slash)) return u"";
  return fileName.substr(dot);
}

bool DecodeUtf8(const char* utf8, std::size_t size, UnicodeString& out) {
  // A leading byte-order mark is a character like any other (QString::fromUtf8 drops it).
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                     QStringConverter::Flag::ConvertInitialBom);
  const QByteArrayView bytes(utf8, static_cast<qsizetype>(size));
  // Straight into out's storage: no QString between (the browse dialog decodes every row).
  out.resize(static_cast<std::size_t>(decoder.requiredSpace(bytes.size())));
  QChar* const begin = reinterpret_cast<QChar*>(out.data());
  const QChar* const end = decoder.appendToBuffer(begin, bytes);
  out.resize(static_cast<std::size_t>(end - begin));
  return !decoder.hasError();
}

UnicodeString UTF8ToUnicodeString(const char* utf8, std::size_t size) {
  UnicodeString text;
  DecodeUtf8(utf8, size, text);
  return text;
}

UnicodeString UTF8ToUnicodeString(const char* utf8) {
  if (utf8 == nullptr) return u"";
  return UTF8ToUnicodeString(utf8, std::strlen(utf8));
}

UnicodeString UTF8ToUnicodeString(const std::string& utf8) {
  return UTF8ToUnicodeString(utf8.data(), utf8.size());
}

UnicodeString FileNameToUnicode(const std::string& bytes) {
  UnicodeString text;
  text.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* const end = p + bytes.size();
  auto continuation = [&](std::size_t k) { return p + k < end && (p[k] & 0xC0) == 0x80; };
  while (p < end) {
    const unsigned c = *p;
    char32_t u = 0;
    std::size_t length = 0;
    if (c < 0x80) {
      u = c;
      length = 1;
    } else if (c >= 0xC2 && c <= 0xDF && continuation(1)) {
      u = ((c & 0x1F) << 6) | (p[1] & 0x3F);
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF && continuation(1) && continuation(2)) {
      u = ((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
      if (u >= 0x800 && (u < 0xD800 || u > 0xDFFF)) length = 3;
    } else if (c >= 0xF0 && c <= 0xF4 && continuation(1) && continuation(2) && continuation(3)) {
      u = ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
      if (u >= 0x10000 && u <= 0x10FFFF) length = 4;
    }
    if (length == 0) {
      // A byte that starts no character stands for itself, as a lone low surrogate.
      text.push_back(static_cast<char16_t>(0xDC00 + c));
      ++p;
    } else if (u >= 0x10000) {
      text.push_back(static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF)));
      p += length;
    } else {
      text.push_back(static_cast<char16_t>(u));
      p += length;
    }
  }
  return text;
}

UnicodeString NarrowToUnicode(const std::string& narrow) { return UTF8ToUnicodeString(narrow); }

std::string UnicodeToSystemNarrow(const UnicodeString& text) {
  std::string bytes;
  bytes.reserve(text.size());
  auto put = [&](char32_t u) {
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
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      put(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
      bytes.push_back(static_cast<char>(unit - 0xDC00));  // a byte FileNameToUnicode kept
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      put(0xFFFD);
    } else {
      put(unit);
    }
  }
  return bytes;
}

namespace {

// Makes the folder of these bytes and every missing one above it.
bool MakeFolders(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty()) return false;
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    SetLastError(ENOTDIR);
    return false;
  }
  std::size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) return false;
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
    SetLastError(static_cast<DWORD>(errno));
    return false;
  }
  return true;
}

}  // namespace

bool ForceDirectories(const UnicodeString& dir) { return MakeFolders(UnicodeToSystemNarrow(dir)); }

TDateTime Now() {
  QDateTime now = QDateTime::currentDateTime();
  double days = static_cast<double>(QDate(1899, 12, 30).daysTo(now.date()));
  return days + now.time().msecsSinceStartOfDay() / 86400000.0;
}

UnicodeString DateToStr(TDateTime value) {
  return FromQ(UserLocale().toString(ToQDate(value), ShortDateFormat()));
}

UnicodeString TimeToStr(TDateTime value) {
  return FromQ(UserLocale().toString(ToQTime(value), LongTimeFormat()));
}

UnicodeString DateTimeToStr(TDateTime value) {
  // One pass over both formats; UTC only because a local QDateTime would ask the time zone.
  static const QString format = ShortDateFormat() + QLatin1Char(' ') + LongTimeFormat();
  return FromQ(UserLocale().toString(QDateTime(ToQDate(value), ToQTime(value), Qt::UTC), format));
}
