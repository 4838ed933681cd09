#include "platform/Pictures.h"

#include <QImage>
#include <QPainter>
#include <cstring>

#include "platform/Graphics.h"
#include "platform/QtBridge.h"

bool LoadPictureFromFile(TImage& image, const UnicodeString& fileName, TColor background) {
  QImage loaded;
  if (!loaded.load(ToQ(fileName)) || loaded.isNull()) return false;
  QImage opaque(loaded.size(), QImage::Format_RGB32);
  opaque.fill(ToQColor(background));
  {
    QPainter painter(&opaque);
    painter.drawImage(0, 0, loaded);
  }
  TBitmap* bitmap = image.Picture()->Bitmap();
  bitmap->SetSize(opaque.width(), opaque.height());
  // Format_RGB32 is 0xFFRRGGBB per pixel, the bitmap's own layout.
  for (int y = 0; y < opaque.height(); ++y) {
    std::memcpy(bitmap->Bits() + static_cast<std::size_t>(y) * opaque.width(),
                opaque.constScanLine(y), static_cast<std::size_t>(opaque.width()) * 4);
  }
  bitmap->Changed();
  return true;
}
