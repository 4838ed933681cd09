#include "platform/Graphics.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <new>
#include <vector>

#include "BitmapAccess.h"
#include "platform/FileReplace.h"
#include "Heap.h"
#include "PixelBlock.h"
#include "PngEncoder.h"
#include "QtBridge.h"
#include "platform/Windows.h"

struct TRegion {
  TRect rect;
};

namespace {

// Keeps a bitmap to what the system's bitmaps allow: each side at most 32767 pixels and at most
// 2^28 pixels in all (1 GiB of 32-bit pixels).
constexpr long long kMaxPixels = 1LL << 28;
constexpr int kMaxSide = 32767;

// What a save shows when memory runs short for the file's bytes.
constexpr const char16_t* kOutOfMemory = u"Memoria insuficiente.";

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

// Puts the finished bytes under the chosen name; a failure names the file and the system's reason.
void SaveBytes(const UnicodeString& fileName, const char* data, std::size_t size) {
  const int error = ReplaceFileContents(UnicodeToSystemNarrow(fileName), data, size);
  if (error != 0) throw Exception(CannotWriteFileMessage(fileName, error));
}

QImage ViewOf(const TBitmap& bitmap) {
  return QImage(reinterpret_cast<const uchar*>(BitmapAccess::Bits(bitmap)), bitmap.Width(),
                bitmap.Height(), bitmap.Width() * 4, QImage::Format_RGB32);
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
  BitmapAccess::DeferFill(*bitmap_, r, ToPixel(brush_.Color));
  BitmapAccess::Changed(*bitmap_);
}

void TCanvas::SelectClip(const TRect* rect) {
  hasClip_ = rect != nullptr;
  if (rect != nullptr) clip_ = *rect;
}

// ---- TBitmap ----

namespace {

void CheckBitmapSize(int width, int height) {
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide ||
      static_cast<long long>(width) * height > kMaxPixels) {
    throw EOutOfResources(FormatW("No hay recursos suficientes para una imagen de %d x %d píxeles.",
                                  width, height));
  }
}

std::size_t PixelCount(int width, int height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

std::uint32_t* TakeBlock(int width, int height) {
  std::uint32_t* block = TakePixelBlock(PixelCount(width, height));
  if (block == nullptr) throw EOutOfResources(u"Memoria insuficiente para la imagen.");
  return block;
}

}  // namespace

// A bitmap defers work until its pixels are read: a resize (which a fill of the whole bitmap
// makes moot), a fill, and the copies of rows that repeat an earlier row (a symbol's module is
// several rows high). Reading the pixels does what is owed; the reads are const, the pixels
// they complete are not.
struct TBitmap::Pixels {
  int width = 0;
  int height = 0;
  std::uint32_t* bits = nullptr;  // width x height pixels (a fresh bitmap has none)
  bool pending = false;           // anything owed at all
  bool pendingFill = false;
  TRect fillRect;
  std::uint32_t fillPixel = 0;
  // For each row, the row whose pixels it repeats (itself when its own are there); empty when
  // every row is complete.
  std::vector<int> rowOrigin;
  int owedRows = 0;
  // An owed resize: the pixel block before it, its width and row notes, and how much of its
  // top-left the new size keeps; bits is already the new size's block.
  bool resizeOwed = false;
  std::uint32_t* keptBits = nullptr;
  std::size_t keptCount = 0;
  int keptStride = 0;
  int keptWidth = 0;
  int keptHeight = 0;
  std::vector<int> keptOrigin;

  ~Pixels() {
    GiveBackPixelBlock(bits, PixelCount(width, height));
    GiveBackPixelBlock(keptBits, keptCount);
  }

  void Materialize() {
    if (resizeOwed) MaterializeResize();
  }
  void Settle() {
    if (pending) SettlePending();
  }
  int OriginOf(int y) {
    Materialize();
    return rowOrigin.empty() ? y : rowOrigin[static_cast<std::size_t>(y)];
  }
  void MaterializeResize();
  void DropKept();
  void SettlePending();
  void SettleRows(int top, int bottom);
  // Sizes the pixel block for content that will be written whole (not cleared), with nothing
  // owed; keeps the block when the size stays.
  void Reallocate(int newWidth, int newHeight);
  void NoteRepeat(int y, int origin);
  void FillBits(const TRect& rect, std::uint32_t pixel);
};

TBitmap::TBitmap() : pixels_(std::make_unique<Pixels>()) { KeepFreedMemory(); }

TBitmap::~TBitmap() = default;

int TBitmap::Width() const { return pixels_->width; }
int TBitmap::Height() const { return pixels_->height; }

void TBitmap::SetWidth(int width) { Resize(width, pixels_->height); }
void TBitmap::SetHeight(int height) { Resize(pixels_->width, height); }
void TBitmap::SetSize(int width, int height) { Resize(width, height); }

std::uint32_t* TBitmap::Bits() {
  pixels_->Settle();
  return pixels_->bits;
}

const std::uint32_t* TBitmap::Bits() const {
  pixels_->Settle();
  return pixels_->bits;
}

int TBitmap::OriginOf(int y) const { return pixels_->OriginOf(y); }

void TBitmap::Resize(int width, int height) {
  Pixels& p = *pixels_;
  if (width == p.width && height == p.height) return;
  CheckBitmapSize(width, height);
  if (p.pendingFill) p.Settle();
  std::uint32_t* fresh = TakeBlock(width, height);
  // The block before the first of a run of resizes is what the content comes from.
  if (p.resizeOwed) {
    GiveBackPixelBlock(p.bits, PixelCount(p.width, p.height));
  } else {
    p.keptBits = p.bits;
    p.keptCount = PixelCount(p.width, p.height);
    p.keptStride = p.width;
    p.keptWidth = p.width;
    p.keptHeight = p.height;
    p.keptOrigin = std::move(p.rowOrigin);
  }
  p.keptWidth = std::min(p.keptWidth, width);
  p.keptHeight = std::min(p.keptHeight, height);
  p.bits = fresh;
  p.width = width;
  p.height = height;
  p.rowOrigin.clear();
  p.owedRows = 0;
  p.resizeOwed = p.pending = true;
  Changed();
}

void TBitmap::Pixels::MaterializeResize() {
  resizeOwed = false;
  pending = pendingFill;
  // The top-left content stays, as when a bitmap is resized on the original platform; the rest
  // is white. A row that repeats an earlier one still does (the white beside them is the same),
  // and so does every white row after the first: those are noted, not written.
  const int keepW = keptWidth;
  const int keepH = keptHeight;
  for (int y = 0; y < height; ++y) {
    const int origin =
        keptOrigin.empty() || y >= keepH ? y : keptOrigin[static_cast<std::size_t>(y)];
    if (origin != y) {
      NoteRepeat(y, origin);
    } else if (y > keepH) {
      NoteRepeat(y, keepH);
    } else {
      std::uint32_t* row = bits + static_cast<std::size_t>(y) * width;
      const int kept = y < keepH ? keepW : 0;
      if (kept > 0) {
        std::memcpy(row, keptBits + static_cast<std::size_t>(y) * keptStride,
                    static_cast<std::size_t>(kept) * 4);
      }
      std::fill(row + kept, row + width, 0xFFFFFFFFu);
    }
  }
  DropKept();
}

void TBitmap::Pixels::DropKept() {
  GiveBackPixelBlock(keptBits, keptCount);
  keptBits = nullptr;
  keptCount = 0;
  keptOrigin.clear();
  resizeOwed = false;
}

void TBitmap::Pixels::Reallocate(int newWidth, int newHeight) {
  CheckBitmapSize(newWidth, newHeight);
  if (newWidth != width || newHeight != height || bits == nullptr) {
    std::uint32_t* fresh = TakeBlock(newWidth, newHeight);
    GiveBackPixelBlock(bits, PixelCount(width, height));
    bits = fresh;
    width = newWidth;
    height = newHeight;
  }
  DropKept();
  pending = pendingFill = false;
  rowOrigin.clear();
  owedRows = 0;
}

void TBitmap::Pixels::NoteRepeat(int y, int origin) {
  if (rowOrigin.empty()) {
    rowOrigin.resize(static_cast<std::size_t>(height));
    std::iota(rowOrigin.begin(), rowOrigin.end(), 0);
  }
  rowOrigin[static_cast<std::size_t>(y)] = origin;
  ++owedRows;
  pending = true;
}

void TBitmap::AssignPixels(const TBitmap& source) {
  if (&source == this) return;
  Pixels& from = *source.pixels_;
  Pixels& p = *pixels_;
  from.Materialize();
  if (from.pendingFill) from.Settle();
  p.Reallocate(from.width, from.height);
  const auto stride = static_cast<std::size_t>(p.width);
  for (int y = 0; y < p.height; ++y) {
    const std::uint32_t* row = source.Row(y);
    if (y > 0 && (from.OriginOf(y) == from.OriginOf(y - 1) ||
                  std::memcmp(row, source.Row(y - 1), stride * 4) == 0)) {
      p.NoteRepeat(y, p.OriginOf(y - 1));
    } else {
      std::memcpy(p.bits + static_cast<std::size_t>(y) * stride, row, stride * 4);
    }
  }
  Changed();
}

void TBitmap::Changed() {
  if (onChange_) onChange_(this);
}

void TBitmap::DeferFill(const TRect& rect, std::uint32_t pixel) {
  Pixels& p = *pixels_;
  if (rect.Left == 0 && rect.Top == 0 && rect.Right == p.width && rect.Bottom == p.height) {
    p.DropKept();  // every pixel is filled over: nothing owed before matters
    p.rowOrigin.clear();
    p.owedRows = 0;
    p.pendingFill = false;
  }
  p.Settle();
  p.pending = p.pendingFill = true;
  p.fillRect = rect;
  p.fillPixel = pixel;
}

const std::uint32_t* TBitmap::Row(int y) const {
  Pixels& p = *pixels_;
  p.Materialize();
  if (p.pendingFill) p.Settle();
  return p.bits + static_cast<std::size_t>(p.OriginOf(y)) * p.width;
}

const std::uint32_t* TBitmap::BitsForRows(int top, int bottom) const {
  Pixels& p = *pixels_;
  p.Materialize();
  if (p.pendingFill) p.Settle();
  if (!p.rowOrigin.empty()) p.SettleRows(top, bottom);
  return p.bits;
}

bool TBitmap::CopyOverFill(const TRect& target, const TBitmap& source, int sourceX,
                           int sourceY) {
  Pixels& p = *pixels_;
  if (&source == this || !p.pendingFill || !p.rowOrigin.empty() || p.fillRect.Left != 0 ||
      p.fillRect.Top != 0 || p.fillRect.Right != p.width || p.fillRect.Bottom != p.height) {
    return false;
  }
  Pixels& from = *source.pixels_;
  from.Materialize();
  if (from.pendingFill) from.Settle();
  p.pending = p.pendingFill = false;
  const std::uint32_t pixel = p.fillPixel;
  const auto stride = static_cast<std::size_t>(p.width);
  p.rowOrigin.resize(static_cast<std::size_t>(p.height));
  p.owedRows = 0;
  int filledRow = -1;  // the first row wholly in the fill's colour
  for (int r = 0; r < p.height; ++r) {
    std::uint32_t* row = p.bits + static_cast<std::size_t>(r) * stride;
    int origin = r;
    if (r < target.Top || r >= target.Bottom) {
      if (filledRow < 0) {
        std::fill_n(row, stride, pixel);
        filledRow = r;
      }
      origin = filledRow;
    } else {
      // The destination row that got the row which this source row repeats, if it got one.
      const int s = sourceY + (r - target.Top);
      const int sourceOrigin = from.OriginOf(s);
      const int earlier = target.Top + (sourceOrigin - sourceY);
      if (sourceOrigin != s && earlier >= target.Top) {
        origin = p.rowOrigin[static_cast<std::size_t>(earlier)];
      } else {
        std::fill_n(row, target.Left, pixel);
        std::memcpy(row + target.Left,
                    from.bits + static_cast<std::size_t>(sourceOrigin) * from.width + sourceX,
                    static_cast<std::size_t>(target.Width()) * 4);
        std::fill_n(row + target.Right, p.width - target.Right, pixel);
      }
    }
    p.rowOrigin[static_cast<std::size_t>(r)] = origin;
    if (origin != r) ++p.owedRows;
  }
  if (p.owedRows == 0) p.rowOrigin.clear();
  p.pending = p.owedRows > 0;
  return true;
}

void TBitmap::Pixels::SettleRows(int top, int bottom) {
  const auto stride = static_cast<std::size_t>(width);
  top = std::max(top, 0);
  bottom = std::min(bottom, height);
  for (int y = top; y < bottom && owedRows > 0; ++y) {
    int& origin = rowOrigin[static_cast<std::size_t>(y)];
    if (origin == y) continue;
    std::memcpy(bits + static_cast<std::size_t>(y) * stride,
                bits + static_cast<std::size_t>(origin) * stride, stride * 4);
    origin = y;
    --owedRows;
  }
  if (owedRows == 0) {
    rowOrigin.clear();
    pending = pendingFill;
  }
}

std::uint32_t* TBitmap::BitsToOverwrite(const TRect& rect) {
  Pixels& p = *pixels_;
  p.Materialize();
  if (!p.rowOrigin.empty()) p.Settle();
  if (p.pendingFill) {
    p.pending = p.pendingFill = false;
    const TRect f = p.fillRect;
    const TRect covered = Intersect(f, rect);
    if (covered.Width() <= 0 || covered.Height() <= 0) {
      p.FillBits(f, p.fillPixel);
    } else {
      p.FillBits(TRect{f.Left, f.Top, f.Right, covered.Top}, p.fillPixel);
      p.FillBits(TRect{f.Left, covered.Top, covered.Left, covered.Bottom}, p.fillPixel);
      p.FillBits(TRect{covered.Right, covered.Top, f.Right, covered.Bottom}, p.fillPixel);
      p.FillBits(TRect{f.Left, covered.Bottom, f.Right, f.Bottom}, p.fillPixel);
    }
  }
  return p.bits;
}

void TBitmap::Pixels::SettlePending() {
  Materialize();
  if (!rowOrigin.empty()) SettleRows(0, height);
  if (pendingFill) {
    pendingFill = false;
    FillBits(fillRect, fillPixel);
  }
  pending = false;
}

void TBitmap::Pixels::FillBits(const TRect& rect, std::uint32_t pixel) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  const auto stride = static_cast<std::size_t>(width);
  std::uint32_t* first = bits + static_cast<std::size_t>(rect.Top) * stride + rect.Left;
  if (rect.Width() == width) {  // whole rows: one block
    std::fill_n(first, stride * static_cast<std::size_t>(rect.Height()), pixel);
    return;
  }
  std::fill_n(first, rect.Width(), pixel);
  for (int y = 1; y < rect.Height(); ++y) {
    std::memcpy(first + static_cast<std::size_t>(y) * stride, first,
                static_cast<std::size_t>(rect.Width()) * 4);
  }
}

TColor TBitmap::Pixel(int x, int y) const {
  Pixels& p = *pixels_;
  if (x < 0 || y < 0 || x >= p.width || y >= p.height) return -1;
  p.Settle();
  return FromPixel(p.bits[static_cast<std::size_t>(y) * p.width + x]);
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
  Pixels& p = *pixels_;
  p.Reallocate(width, rows);
  const int bytes = bpp / 8;
  const auto rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytes);
  const std::uint8_t* previous = nullptr;
  int origin = 0;
  for (int y = 0; y < rows; ++y) {
    const std::uint8_t* src = data + offset + stride * static_cast<std::size_t>(topDown ? y : rows - 1 - y);
    std::uint32_t* dst = p.bits + static_cast<std::size_t>(y) * width;
    // A row equal to the one above (a symbol's module is several rows high) is noted, and
    // copied only when the pixels are read: a copy into a larger picture reads the first.
    if (previous != nullptr && std::memcmp(src, previous, rowBytes) == 0) {
      p.NoteRepeat(y, origin);
    } else {
      origin = y;
      // B, G, R (and a fourth byte) read as one little-endian word, the alpha forced on; the
      // last pixel of a row is read bytewise so that no read passes the row's end.
      int x = 0;
      for (; x + 1 < width; ++x) {
        std::uint32_t word;
        std::memcpy(&word, src + static_cast<std::size_t>(x) * bytes, 4);
        dst[x] = 0xFF000000u | word;
      }
      const std::uint8_t* last = src + static_cast<std::size_t>(x) * bytes;
      dst[x] = 0xFF000000u | (static_cast<std::uint32_t>(last[2]) << 16) | (last[1] << 8) | last[0];
    }
    previous = src;
  }
  stream->SetPosition(start + static_cast<long>(offset + stride * static_cast<std::size_t>(rows)));
  Changed();
}

void TBitmap::SaveToFile(const UnicodeString& fileName) {
  const std::uint32_t* bits = Bits();
  const int width = Width();
  const int height = Height();
  std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
  std::size_t pixelBytes = stride * static_cast<std::size_t>(height);
  std::vector<std::uint8_t> file;
  try {
    file.assign(54 + pixelBytes, 0);
  } catch (const std::bad_alloc&) {
    throw EOutOfResources(kOutOfMemory);
  }
  std::uint8_t* h = file.data();
  h[0] = 'B';
  h[1] = 'M';
  WriteLE32(h + 2, static_cast<std::uint32_t>(file.size()));
  WriteLE32(h + 10, 54);
  WriteLE32(h + 14, 40);
  WriteLE32(h + 18, static_cast<std::uint32_t>(width));
  WriteLE32(h + 22, static_cast<std::uint32_t>(height));  // bottom-up, the usual form
  h[26] = 1;
  h[28] = 24;
  WriteLE32(h + 34, static_cast<std::uint32_t>(pixelBytes));
  for (int y = 0; y < height; ++y) {
    std::uint8_t* dst = h + 54 + stride * static_cast<std::size_t>(height - 1 - y);
    const std::uint32_t* src = bits + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      dst[3 * x] = static_cast<std::uint8_t>(src[x]);
      dst[3 * x + 1] = static_cast<std::uint8_t>(src[x] >> 8);
      dst[3 * x + 2] = static_cast<std::uint8_t>(src[x] >> 16);
    }
  }
  SaveBytes(fileName, reinterpret_cast<const char*>(file.data()), file.size());
}

// ---- TPngImage ----

TPngImage::TPngImage() = default;
TPngImage::~TPngImage() = default;

// The picture is encoded at once: the file's bytes are its copy. (A copy of the pixels would
// take a fresh block of the picture's size, a fifth of a gigabyte at version 40 and 40 pixels a
// module, as long again to set up as the encoding.)
void TPngImage::Assign(const TBitmap* bitmap) {
  file_.clear();
  // A picture never drawn has no PNG form: its save fails, as a write that cannot be made.
  if (bitmap->Width() == 0 || bitmap->Height() == 0) return;
  if (!EncodePng(*bitmap, file_)) {
    file_.clear();
    throw EOutOfResources(kOutOfMemory);
  }
}

void TPngImage::SaveToFile(const UnicodeString& fileName) {
  if (file_.empty()) throw Exception(CannotWriteFileMessage(fileName, EINVAL));
  SaveBytes(fileName, reinterpret_cast<const char*>(file_.data()), file_.size());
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
  BitmapAccess::SelectClip(*dc, region != nullptr ? &region->rect : nullptr);
  return 1;
}

BOOL DeleteObject(HGDIOBJ object) {
  delete static_cast<TRegion*>(object);
  return object != nullptr;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
  if (dest == nullptr || source == nullptr || rop != SRCCOPY) return 0;
  TBitmap* to = BitmapAccess::BitmapOf(*dest);
  TBitmap* from = BitmapAccess::BitmapOf(*source);
  // The part that lies inside the destination's clip and inside the source.
  TRect target = Intersect(TRect{x, y, x + width, y + height}, dest->ClipRect());
  TRect available{x - sourceX, y - sourceY, x - sourceX + from->Width(), y - sourceY + from->Height()};
  target = Intersect(target, available);
  if (target.Width() <= 0 || target.Height() <= 0) return 1;
  if (BitmapAccess::CopyOverFill(*to, target, *from, target.Left - x + sourceX,
                                 target.Top - y + sourceY)) {
    BitmapAccess::Changed(*to);
    return 1;
  }
  // The source complete before the destination is touched.
  if (from == to) BitmapAccess::Bits(*from);
  std::uint32_t* toBits = BitmapAccess::BitsToOverwrite(*to, target);
  for (int row = target.Top; row < target.Bottom; ++row) {
    const std::uint32_t* src =
        BitmapAccess::Row(*from, row - y + sourceY) + (target.Left - x + sourceX);
    std::uint32_t* dst = toBits + static_cast<std::size_t>(row) * to->Width() + target.Left;
    std::memcpy(dst, src, static_cast<std::size_t>(target.Width()) * 4);
  }
  BitmapAccess::Changed(*to);
  return 1;
}
