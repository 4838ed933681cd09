// A bitmap defers fills and the copies of repeated rows until its pixels are read; whatever is
// read, in whatever order, must be what plain pixel-by-pixel drawing gives.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <random>
#include <vector>

#include "BitmapAccess.h"
#include "Internal.h"
#include "platform/Vcl.h"

namespace {

// The plain drawing the bitmap must match: 32-bit pixels, every operation done at once.
struct Plain {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  void Resize(int w, int h) {
    std::vector<std::uint32_t> fresh(static_cast<std::size_t>(w) * h, 0xFFFFFFFFu);
    for (int y = 0; y < std::min(h, height); ++y) {
      for (int x = 0; x < std::min(w, width); ++x)
        fresh[static_cast<std::size_t>(y) * w + x] = At(x, y);
    }
    width = w;
    height = h;
    pixels = std::move(fresh);
  }
  void Fill(TRect r, std::uint32_t pixel) {
    r = TRect{std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, width),
              std::min(r.Bottom, height)};
    for (int y = r.Top; y < r.Bottom; ++y) {
      for (int x = r.Left; x < r.Right; ++x) At(x, y) = pixel;
    }
  }
};

std::uint32_t PixelOf(TColor color) {
  return 0xFF000000u | ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

// A top-down 24-bit BMP of rows that often repeat the row above, as a symbol's do.
std::vector<std::uint8_t> RepeatingBmp(std::mt19937& random, int width, int height,
                                       std::vector<std::uint32_t>& pixels) {
  const int stride = (width * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> file(54 + static_cast<std::size_t>(stride) * height, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) file[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<std::uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(-height));
  file[26] = 1;
  file[28] = 24;
  pixels.assign(static_cast<std::size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    const bool repeat = y > 0 && random() % 3 != 0;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t pixel =
          repeat ? pixels[static_cast<std::size_t>(y - 1) * width + x]
                 : 0xFF000000u | ((random() % 2 == 0 ? 0x000000u : 0xFFFFFFu) ^ (random() % 4));
      pixels[static_cast<std::size_t>(y) * width + x] = pixel;
      std::uint8_t* at = &file[54 + static_cast<std::size_t>(y) * stride + 3 * x];
      at[0] = static_cast<std::uint8_t>(pixel);
      at[1] = static_cast<std::uint8_t>(pixel >> 8);
      at[2] = static_cast<std::uint8_t>(pixel >> 16);
    }
  }
  return file;
}

// Random fills (with and without a clip region), loads, copies and resizes, with reads of a
// few rows, single pixels or everything in between, against the plain drawing.
TEST(BitmapDeferred, EveryReadSeesThePlainDrawing) {
  std::mt19937 random(20241);
  for (int round = 0; round < 60; ++round) {
    TBitmap picture, symbol;
    Plain shown, loaded;
    picture.SetSize(30, 26);
    shown.Resize(30, 26);
    for (int step = 0; step < 14; ++step) {
      switch (random() % 5) {
        case 0: {  // the generator's fill: the whole picture, or a clipped part
          const TColor color = static_cast<TColor>(random() % 0x1000000);
          TRect area{static_cast<int>(random() % 12) - 2, static_cast<int>(random() % 12) - 2,
                     static_cast<int>(random() % 40), static_cast<int>(random() % 40)};
          if (random() % 2 == 0) area = TRect{0, 0, picture.Width(), picture.Height()};
          HRGN region = CreateRectRgn(area.Left, area.Top, area.Right, area.Bottom);
          SelectClipRgn(picture.Canvas()->Handle(), region);
          picture.Canvas()->Brush()->Color = color;
          picture.Canvas()->FillRect(picture.Canvas()->ClipRect());
          SelectClipRgn(picture.Canvas()->Handle(), nullptr);
          DeleteObject(region);
          shown.Fill(area, PixelOf(color));
          break;
        }
        case 1: {  // a symbol read from a BMP whose rows repeat
          const int w = 1 + static_cast<int>(random() % 24),
                    h = 1 + static_cast<int>(random() % 24);
          std::vector<std::uint32_t> pixels;
          const std::vector<std::uint8_t> bmp = RepeatingBmp(random, w, h, pixels);
          TMemoryStream stream;
          stream.Write(bmp.data(), static_cast<long>(bmp.size()));
          stream.SetPosition(0);
          symbol.LoadFromStream(&stream);
          loaded.width = w;
          loaded.height = h;
          loaded.pixels = pixels;
          break;
        }
        case 2: {  // the symbol copied into the picture at an offset, clipped by both
          if (loaded.width == 0) break;
          const int x = static_cast<int>(random() % 20) - 4,
                    y = static_cast<int>(random() % 20) - 4;
          const int sx = static_cast<int>(random() % 3), sy = static_cast<int>(random() % 3);
          BitBlt(picture.Canvas()->Handle(), x, y, picture.Width(), picture.Height(),
                 symbol.Canvas()->Handle(), sx, sy, SRCCOPY);
          for (int row = 0; row < shown.height; ++row) {
            for (int col = 0; col < shown.width; ++col) {
              const int fx = col - x + sx, fy = row - y + sy;
              if (col >= x && row >= y && col < x + shown.width && row < y + shown.height &&
                  fx >= 0 && fy >= 0 && fx < loaded.width && fy < loaded.height) {
                shown.At(col, row) = loaded.At(fx, fy);
              }
            }
          }
          break;
        }
        case 3: {  // a resize keeps the top-left pixels
          const int w = 1 + static_cast<int>(random() % 34),
                    h = 1 + static_cast<int>(random() % 30);
          picture.SetSize(w, h);
          shown.Resize(w, h);
          break;
        }
        case 4: {  // a read of some rows, as a paint of part of the picture makes
          const int top = static_cast<int>(random() % (shown.height + 1));
          const int bottom = top + static_cast<int>(random() % 6);
          const std::uint32_t* bits = BitmapAccess::BitsForRows(picture, top, bottom);
          for (int row = top; row < std::min(bottom, shown.height); ++row) {
            for (int col = 0; col < shown.width; ++col) {
              ASSERT_EQ(bits[static_cast<std::size_t>(row) * shown.width + col], shown.At(col, row))
                  << "round " << round << " step " << step << " at " << col << "," << row;
            }
          }
          break;
        }
      }
      if (random() % 4 == 0) {  // now and then one pixel, which completes everything owed
        const int px = static_cast<int>(random() % shown.width);
        const int py = static_cast<int>(random() % shown.height);
        ASSERT_EQ(PixelOf(BitmapAccess::Pixel(picture, px, py)), shown.At(px, py))
            << "round " << round;
      }
    }
    const std::vector<std::uint32_t> all(BitmapAccess::Bits(picture),
                                         BitmapAccess::Bits(picture) + shown.pixels.size());
    ASSERT_EQ(all, shown.pixels) << "round " << round;
  }
}

// The shown picture paints its runs of repeated rows from the one row they repeat: every part
// a paint may ask for (a run cut at its top or bottom, one row, a strip of columns) shows the
// plain pixels.
TEST(BitmapDeferred, APaintShowsThePlainDrawing) {
  std::mt19937 random(7);
  TForm form(Application);
  auto* image = new TImage(&form);
  image->SetParent(&form);
  image->SetAutoSize(true);
  std::vector<std::uint32_t> pixels;
  const int w = 37, h = 45;
  const std::vector<std::uint8_t> bmp = RepeatingBmp(random, w, h, pixels);
  TMemoryStream stream;
  stream.Write(bmp.data(), static_cast<long>(bmp.size()));
  stream.SetPosition(0);
  image->Picture()->Bitmap()->LoadFromStream(&stream);
  QWidget* widget = WidgetOf(image);
  ASSERT_EQ(widget->size(), QSize(w, h));
  const QRect parts[] = {{0, 0, w, h}, {0, 1, w, 1}, {3, 2, 9, 17}, {0, 5, w, 30}, {36, 0, 1, h}};
  for (const QRect& part : parts) {
    const QImage shown = widget->grab(part).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), part.size());
    for (int y = 0; y < part.height(); ++y) {
      for (int x = 0; x < part.width(); ++x) {
        const auto at = static_cast<std::size_t>(part.top() + y) * w + part.left() + x;
        ASSERT_EQ(shown.pixel(x, y) | 0xFF000000u, pixels[at] | 0xFF000000u)
            << "part " << part.x() << "," << part.y() << " " << part.width() << "x"
            << part.height() << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
