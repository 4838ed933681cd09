// The window paints the picture pixel for pixel, whole or in part, straight after a
// generation (rows still owed their copies) and after its pixels were read.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <string>

#include "BitmapAccess.h"
#include "Internal.h"
#include "symbol/Generator.h"
#include "tests/symbol/SymbolTestSupport.h"

namespace {

// The first pixel of the part of the picture at (left, top) that differs in the painted
// image, as "x,y", or "" when none does.
std::string FirstDifference(const QImage& painted, const TBitmap& picture, int left, int top) {
  const QImage image = painted.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const std::uint32_t expected =
          BitmapAccess::Row(picture, top + y)[left + x];  // Row reads without completing other rows
      if ((image.pixel(x, y) | 0xFF000000u) != expected) {
        return std::to_string(left + x) + "," + std::to_string(top + y);
      }
    }
  }
  return "";
}

class ShownPictureTest : public MainWindowTest {};

TEST_F(ShownPictureTest, ThePaintedPictureIsThePicture) {
  form->Show();
  form->Memo1->SetText(u"Pixmarko pinta cada fila del símbolo");
  form->ModuleSize = 5;
  form->Margen = 3;
  form->Panel1->SetColor(0x00FF00);  // the quiet zone in its own colour
  GenerateSymbol(form);
  ASSERT_NE(form->Symbol, nullptr);
  QWidget* widget = WidgetOf(form->Image1);
  const TBitmap* picture = form->Image1->Picture()->Bitmap();
  // A part that starts inside a module and inside the quiet zone, then the whole picture, then
  // the whole again once every row is complete.
  const QRect part(7, 12, 40, 23);
  EXPECT_EQ(FirstDifference(widget->grab(part).toImage(), *picture, part.left(), part.top()), "");
  EXPECT_EQ(FirstDifference(widget->grab().toImage(), *picture, 0, 0), "");
  BitmapAccess::Bits(*picture);
  EXPECT_EQ(FirstDifference(widget->grab().toImage(), *picture, 0, 0), "");
}

}  // namespace
