// Conversions between the layer's types and Qt's, for the layer's own sources only.
#pragma once

#include "LayerOnly.h"

#include <QColor>
#include <QString>

#include "platform/Types.h"

inline QString ToQ(const UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

inline UnicodeString FromQ(const QString& text) {
  return UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()),
                       static_cast<std::size_t>(text.size()));
}

// TColor is 0x00BBGGRR.
inline QColor ToQColor(TColor color) {
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

inline TColor FromQColor(const QColor& color) {
  return color.red() | (color.green() << 8) | (color.blue() << 16);
}
