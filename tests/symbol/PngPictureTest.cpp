// "Guardar como..." to PNG writes the shown picture pixel for pixel, at every module size a
// person picks, for small and large symbols.
#include <gtest/gtest.h>
#include <qrencode.h>

#include <QImage>
#include <QImageReader>

#include <filesystem>
#include <string>

#include "BitmapAccess.h"
#include "tests/symbol/SymbolTestSupport.h"
#include "symbol/Generator.h"
#include "tests/support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// Prose repeated to a length that fills the version at level "Medio" in 8-bit mode.
std::string TextFilling(int version) {
  const int bytes = version == 1 ? 14 : version == 10 ? 213 : 2331;
  std::string text;
  const std::string phrase = "La cigena tocaba el saxofon detras del palenque; ";
  while (text.size() < static_cast<std::size_t>(bytes)) text += phrase;
  text.resize(static_cast<std::size_t>(bytes));
  return text;
}

// The index of the first pixel where the file and the picture differ, or -1.
long long FirstDifference(const QImage& file, const TBitmap& picture) {
  const std::uint32_t* bits = BitmapAccess::Bits(picture);
  const QList<QRgb> table = file.colorTable();
  for (int y = 0; y < file.height(); ++y) {
    const uchar* line = file.constScanLine(y);
    for (int x = 0; x < file.width(); ++x) {
      QRgb colour;
      switch (file.format()) {
        case QImage::Format_Mono: colour = table[(line[x >> 3] >> (7 - (x & 7))) & 1]; break;
        case QImage::Format_Indexed8: colour = table[line[x]]; break;
        default: colour = file.pixel(x, y); break;
      }
      const std::size_t at = static_cast<std::size_t>(y) * file.width() + x;
      if ((colour | 0xFF000000u) != bits[at]) return static_cast<long long>(at);
    }
  }
  return -1;
}

class PngPictureTest : public MainWindowTest {};

TEST_F(PngPictureTest, TheFileHoldsTheShownPictureAtEveryModuleSize) {
  const ScratchFolder dir("pixmarko-png");
  QImageReader::setAllocationLimit(0);  // the largest picture is beyond Qt's default guard
  form->ComboBox1->SetItemIndex(1);  // "Medio"
  form->Margen = 4;
  for (int version : {1, 10, 40}) {
    const std::string text = TextFilling(version);
    form->Memo1->SetText(UTF8ToUnicodeString(text));
    for (int moduleSize : {1, 6, 20, 40}) {
      SCOPED_TRACE("version " + std::to_string(version) + ", module size " +
                   std::to_string(moduleSize));
      form->ModuleSize = moduleSize;
      GenerateSymbol(form);
      ASSERT_NE(form->Symbol, nullptr);
      ASSERT_EQ(form->Symbol->version, version);
      const TBitmap* picture = form->Image1->Picture()->Bitmap();
      const fs::path png = dir / "symbol.png";
      TPngImage image;
      image.Assign(picture);
      image.SaveToFile(NarrowToUnicode(png.string()));
      const QImage back(QString::fromStdString(png.string()));
      ASSERT_EQ(back.width(), picture->Width());
      ASSERT_EQ(back.height(), picture->Height());
      EXPECT_EQ(FirstDifference(back, *picture), -1);
    }
  }
  EXPECT_TRUE(prompter.boxes.empty());
}

}  // namespace
