// Loading a picture file into a TImage's bitmap, its transparent parts over a background colour.
#include "platform/Pictures.h"

#include <QImage>
#include <QPainter>

#include "BitmapAccess.h"
#include "platform/Graphics.h"
#include "QtBridge.h"

bool LoadPictureFromFile(TImage& image, const UnicodeString& fileName, TColor background) {
  QImage loaded;
  if (!loaded.load(ToQ(fileName))) return false;
  TBitmap* bitmap = image.Picture()->Bitmap();
  bitmap->SetSize(loaded.width(), loaded.height());
  // Painted straight into the bitmap's pixels, whose layout is Qt's RGB32 (0xFFRRGGBB).
  QImage pixels(reinterpret_cast<uchar*>(BitmapAccess::Bits(*bitmap)), bitmap->Width(),
                bitmap->Height(), bitmap->Width() * 4, QImage::Format_RGB32);
  pixels.fill(ToQColor(background));
  {
    QPainter painter(&pixels);
    painter.drawImage(0, 0, loaded);
  }
  BitmapAccess::Changed(*bitmap);
  return true;
}
