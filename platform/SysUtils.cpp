#include "platform/SysUtils.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QString>

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <vector>

#include "platform/QtBridge.h"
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

// The date and the time of day apart: a QDateTime would look up the local time zone on every
// call (a stat of /etc/localtime), which a listing of many dates cannot afford.
QDate ToQDate(TDateTime value) {
  return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(value)));
}

QTime ToQTime(TDateTime value) {
  double fraction = std::fabs(value - std::floor(value));
  auto ms = static_cast<qint64>(std::llround(fraction * 86400000.0));
  return QTime(0, 0).addMSecs(static_cast<int>(ms % 86400000));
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

UnicodeString UTF8ToUnicodeString(const char* utf8) {
  if (utf8 == nullptr) return u"";
  return FromQ(QString::fromUtf8(utf8));
}

UnicodeString UTF8ToUnicodeString(const std::string& utf8) {
  return FromQ(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

UnicodeString NarrowToUnicode(const std::string& narrow) { return UTF8ToUnicodeString(narrow); }

std::string UnicodeToSystemNarrow(const UnicodeString& text) {
  QByteArray bytes = ToQ(text).toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool ForceDirectories(const UnicodeString& dir) {
  std::string path = UnicodeToSystemNarrow(dir);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty()) return false;
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    SetLastError(ENOTDIR);
    return false;
  }
  std::size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    if (!ForceDirectories(NarrowToUnicode(path.substr(0, slash)))) return false;
  }
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
    SetLastError(static_cast<DWORD>(errno));
    return false;
  }
  return true;
}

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
