// The command tests' main window (the shared one of tests/support) and what they compare with:
// the shown picture as a Qt image, and a real QR decoder.
#pragma once

#include <gtest/gtest.h>
#include <qrencode.h>

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BitmapAccess.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/Zbar.h"

namespace window_commands {

namespace fs = std::filesystem;

using WindowTest = MainWindowTest;

// The shown picture as a Qt image, pixel for pixel.
inline QImage Shown(TForm_QR* form) {
  const TBitmap* bitmap = form->Image1->Picture()->Bitmap();
  QImage image(bitmap->Width(), bitmap->Height(), QImage::Format_RGB32);
  for (int y = 0; y < bitmap->Height(); ++y) {
    for (int x = 0; x < bitmap->Width(); ++x) {
      TColor c = BitmapAccess::Pixel(*bitmap, x, y);
      image.setPixel(x, y, qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    }
  }
  return image;
}

// True when both images have the same size and the same colour in every pixel.
inline bool SamePixels(const QImage& a, const QImage& b) {
  return a.size() == b.size() &&
         a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

}  // namespace window_commands
