#include "platform/Graphics.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/QtBridge.h"
#include "platform/Windows.h"

struct TRegion {
  TRect rect;
};

namespace {

// Keeps a bitmap to what the system's bitmaps allow: each side at most 32767 pixels and at most
// 2^28 pixels in all (1 GiB of 32-bit pixels).
constexpr long long kMaxPixels = 1LL << 28;
constexpr int kMaxSide = 32767;

std::uint32_t ToPixel(TColor color) {
  return 0xFF000000u | (static_cast<std::uint32_t>(color & 0xFF) << 16) |
         (static_cast<std::uint32_t>(color & 0xFF00)) |
         (static_cast<std::uint32_t>(color >> 16) & 0xFF);
}

TColor FromPixel(std::uint32_t pixel) {
  return static_cast<TColor>(((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16));
}

TRect Intersect(const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

std::uint32_t ReadLE32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void WriteLE32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Writes the whole file or nothing; a failure names the file and the system's reason.
void SaveWhole(const UnicodeString& fileName, const std::function<bool(QSaveFile&)>& write) {
  QSaveFile file(ToQ(fileName));
  bool ok = file.open(QIODevice::WriteOnly) && write(file);
  // Qt's commit renames the file into place even when its last flush failed (a full disk, the
  // file-size limit), and the PNG writer does not look at its writes: only an explicit flush
  // tells whether every byte arrived.
  if (ok) ok = file.flush() && file.error() == QFileDevice::NoError;
  QString reason = file.errorString();  // the system's reason; cancelling would replace it
  if (ok) {
    ok = file.commit();
    reason = file.errorString();
  } else {
    file.cancelWriting();
  }
  if (!ok) {
    throw Exception(u"No se pudo escribir el archivo \"" + fileName + u"\".\n" + FromQ(reason));
  }
}

QImage ViewOf(const TBitmap& bitmap) {
  return QImage(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                bitmap.Width() * 4, QImage::Format_RGB32);
}

}  // namespace

// ---- TCanvas ----

TRect TCanvas::ClipRect() const {
  TRect whole{0, 0, bitmap_->Width(), bitmap_->Height()};
  return hasClip_ ? Intersect(whole, clip_) : whole;
}

void TCanvas::FillRect(const TRect& rect) {
  TRect r = Intersect(rect, ClipRect());
  if (r.Width() <= 0 || r.Height() <= 0) return;
  std::uint32_t pixel = ToPixel(brush_.Color);
  std::uint32_t* bits = bitmap_->Bits();
  auto stride = static_cast<std::size_t>(bitmap_->Width());
  std::uint32_t* first = bits + static_cast<std::size_t>(r.Top) * stride + r.Left;
  std::fill(first, first + r.Width(), pixel);
  for (int y = r.Top + 1; y < r.Bottom; ++y) {
    std::memcpy(bits + static_cast<std::size_t>(y) * stride + r.Left, first,
                static_cast<std::size_t>(r.Width()) * 4);
  }
  bitmap_->Changed();
}

void TCanvas::SelectClip(const TRect* rect) {
  hasClip_ = rect != nullptr;
  if (rect != nullptr) clip_ = *rect;
}

// ---- TBitmap ----

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() { std::free(bits_); }

void TBitmap::SetWidth(int width) { Resize(width, height_); }
void TBitmap::SetHeight(int height) { Resize(width_, height); }
void TBitmap::SetSize(int width, int height) { Resize(width, height); }

void TBitmap::Resize(int width, int height) {
  if (width == width_ && height == height_) return;
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide ||
      static_cast<long long>(width) * height > kMaxPixels) {
    throw EOutOfResources(FormatW("No hay recursos suficientes para una imagen de %d x %d píxeles.",
                                  width, height));
  }
  std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  auto* fresh = static_cast<std::uint32_t*>(std::calloc(count == 0 ? 1 : count, 4));
  if (fresh == nullptr) throw EOutOfResources(u"Memoria insuficiente para la imagen.");
  // The top-left content stays, as when a bitmap is resized on the original platform.
  int keepW = std::min(width, width_);
  int keepH = std::min(height, height_);
  for (int y = 0; y < keepH; ++y) {
    std::memcpy(fresh + static_cast<std::size_t>(y) * width,
                bits_ + static_cast<std::size_t>(y) * width_, static_cast<std::size_t>(keepW) * 4);
  }
  for (int y = 0; y < height; ++y) {
    std::fill(fresh + static_cast<std::size_t>(y) * width + (y < keepH ? keepW : 0),
              fresh + static_cast<std::size_t>(y + 1) * width, 0xFFFFFFFFu);
  }
  std::free(bits_);
  bits_ = fresh;
  width_ = width;
  height_ = height;
  Changed();
}

void TBitmap::Changed() {
  if (onChange_) onChange_(this);
}

TColor TBitmap::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
  return FromPixel(bits_[static_cast<std::size_t>(y) * width_ + x]);
}

void TBitmap::LoadFromStream(TMemoryStream* stream) {
  long start = stream->Position();
  long available = stream->Size() - start;
  const std::uint8_t* data = stream->Memory() + start;
  if (available < 54 || data[0] != 'B' || data[1] != 'M') {
    throw EInvalidGraphic(u"El mapa de bits no es válido.");
  }
  std::uint32_t offset = ReadLE32(data + 10);
  std::uint32_t headerSize = ReadLE32(data + 14);
  auto width = static_cast<std::int32_t>(ReadLE32(data + 18));
  auto height = static_cast<std::int32_t>(ReadLE32(data + 22));
  int bpp = data[28] | (data[29] << 8);
  std::uint32_t compression = ReadLE32(data + 30);
  if (headerSize < 40 || width <= 0 || height == 0 || height == INT32_MIN ||
      (bpp != 24 && bpp != 32) || compression != 0) {
    throw EInvalidGraphic(u"El mapa de bits no es válido.");
  }
  bool topDown = height < 0;
  int rows = topDown ? -height : height;
  std::size_t stride = ((static_cast<std::size_t>(width) * bpp + 31) / 32) * 4;
  if (offset > static_cast<std::size_t>(available) ||
      stride * static_cast<std::size_t>(rows) > static_cast<std::size_t>(available) - offset) {
    throw EInvalidGraphic(u"El mapa de bits está incompleto.");
  }
  Resize(width, rows);
  int bytes = bpp / 8;
  for (int y = 0; y < rows; ++y) {
    const std::uint8_t* src = data + offset + stride * static_cast<std::size_t>(topDown ? y : rows - 1 - y);
    std::uint32_t* dst = bits_ + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x, src += bytes) {
      dst[x] = 0xFF000000u | (static_cast<std::uint32_t>(src[2]) << 16) | (src[1] << 8) | src[0];
    }
  }
  stream->SetPosition(start + static_cast<long>(offset + stride * static_cast<std::size_t>(rows)));
  Changed();
}

void TBitmap::SaveToFile(const UnicodeString& fileName) {
  std::size_t stride = (static_cast<std::size_t>(width_) * 3 + 3) & ~static_cast<std::size_t>(3);
  std::size_t pixelBytes = stride * static_cast<std::size_t>(height_);
  std::vector<std::uint8_t> file(54 + pixelBytes, 0);
  std::uint8_t* h = file.data();
  h[0] = 'B';
  h[1] = 'M';
  WriteLE32(h + 2, static_cast<std::uint32_t>(file.size()));
  WriteLE32(h + 10, 54);
  WriteLE32(h + 14, 40);
  WriteLE32(h + 18, static_cast<std::uint32_t>(width_));
  WriteLE32(h + 22, static_cast<std::uint32_t>(height_));  // bottom-up, the usual form
  h[26] = 1;
  h[28] = 24;
  WriteLE32(h + 34, static_cast<std::uint32_t>(pixelBytes));
  for (int y = 0; y < height_; ++y) {
    std::uint8_t* dst = h + 54 + stride * static_cast<std::size_t>(height_ - 1 - y);
    const std::uint32_t* src = bits_ + static_cast<std::size_t>(y) * width_;
    for (int x = 0; x < width_; ++x) {
      dst[3 * x] = static_cast<std::uint8_t>(src[x]);
      dst[3 * x + 1] = static_cast<std::uint8_t>(src[x] >> 8);
      dst[3 * x + 2] = static_cast<std::uint8_t>(src[x] >> 16);
    }
  }
  SaveWhole(fileName, [&](QSaveFile& out) {
    // A short write is no error by itself; writing on until one fails gives the system's reason.
    const char* at = reinterpret_cast<const char*>(file.data());
    for (qint64 left = static_cast<qint64>(file.size()); left > 0;) {
      const qint64 written = out.write(at, left);
      if (written <= 0) return false;
      at += written;
      left -= written;
    }
    return true;
  });
}

// ---- TPngImage ----

TPngImage::TPngImage() = default;
TPngImage::~TPngImage() = default;

void TPngImage::Assign(const TBitmap* bitmap) {
  copy_.SetSize(bitmap->Width(), bitmap->Height());
  if (bitmap->Width() > 0 && bitmap->Height() > 0) {
    std::memcpy(copy_.Bits(), bitmap->Bits(),
                static_cast<std::size_t>(bitmap->Width()) * bitmap->Height() * 4);
  }
}

void TPngImage::SaveToFile(const UnicodeString& fileName) {
  QImage view = ViewOf(copy_);
  // A picture of few colours is written with a palette: exact and much smaller.
  std::vector<std::uint32_t> palette;
  int w = copy_.Width();
  int h = copy_.Height();
  const std::uint32_t* bits = copy_.Bits();
  std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  for (std::size_t i = 0; i < count && palette.size() <= 256; ++i) {
    if (std::find(palette.begin(), palette.end(), bits[i]) == palette.end()) {
      palette.push_back(bits[i]);
    }
  }
  QImage image;
  if (count > 0 && palette.size() <= 2) {
    image = QImage(w, h, QImage::Format_Mono);
    QList<QRgb> table(palette.begin(), palette.end());
    while (table.size() < 2) table.push_back(table.isEmpty() ? 0xFF000000u : table.front());
    image.setColorTable(table);
    for (int y = 0; y < h; ++y) {
      uchar* line = image.scanLine(y);
      std::memset(line, 0, static_cast<std::size_t>(image.bytesPerLine()));
      const std::uint32_t* src = bits + static_cast<std::size_t>(y) * w;
      for (int x = 0; x < w; ++x) {
        if (src[x] != palette[0]) line[x >> 3] |= static_cast<uchar>(0x80 >> (x & 7));
      }
    }
  } else if (count > 0 && palette.size() <= 256) {
    image = QImage(w, h, QImage::Format_Indexed8);
    image.setColorTable(QList<QRgb>(palette.begin(), palette.end()));
    std::unordered_map<std::uint32_t, uchar> index;
    for (std::size_t i = 0; i < palette.size(); ++i) index[palette[i]] = static_cast<uchar>(i);
    for (int y = 0; y < h; ++y) {
      uchar* line = image.scanLine(y);
      const std::uint32_t* src = bits + static_cast<std::size_t>(y) * w;
      for (int x = 0; x < w; ++x) line[x] = index[src[x]];
    }
  } else {
    image = view.copy();
  }
  SaveWhole(fileName, [&](QSaveFile& out) {
    QImageWriter writer(&out, "png");
    return writer.write(image);
  });
}

// ---- TClipboard ----

void TClipboard::Assign(const TBitmap* bitmap) {
  QGuiApplication::clipboard()->setImage(ViewOf(*bitmap).copy());
}

TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}

// ---- GDI ----

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return new TRegion{TRect{left, top, right, bottom}};
}

int SelectClipRgn(HDC dc, HRGN region) {
  if (dc == nullptr) return 0;
  dc->SelectClip(region != nullptr ? &region->rect : nullptr);
  return 1;
}

BOOL DeleteObject(HGDIOBJ object) {
  delete static_cast<TRegion*>(object);
  return object != nullptr;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
  if (dest == nullptr || source == nullptr || rop != SRCCOPY) return 0;
  TBitmap* to = dest->Bitmap();
  TBitmap* from = source->Bitmap();
  // The part that lies inside the destination's clip and inside the source.
  TRect target = Intersect(TRect{x, y, x + width, y + height}, dest->ClipRect());
  TRect available{x - sourceX, y - sourceY, x - sourceX + from->Width(), y - sourceY + from->Height()};
  target = Intersect(target, available);
  if (target.Width() <= 0 || target.Height() <= 0) return 1;
  for (int row = target.Top; row < target.Bottom; ++row) {
    const std::uint32_t* src = from->Bits() +
                               static_cast<std::size_t>(row - y + sourceY) * from->Width() +
                               (target.Left - x + sourceX);
    std::uint32_t* dst = to->Bits() + static_cast<std::size_t>(row) * to->Width() + target.Left;
    std::memcpy(dst, src, static_cast<std::size_t>(target.Width()) * 4);
  }
  to->Changed();
  return 1;
}
