/*
 * Keeps bitmaps as rows of 32-bit 0xFFRRGGBB pixels and puts off costly work on them. A resize
 * keeps the old block until the new one is first needed, a canvas fill is recorded as one
 * rectangle and colour, and a row equal to an earlier one is noted in a row-origin map instead of
 * being copied. Each reader shown here (Row, BitsForRows, BitsToOverwrite, SettlePending) first
 * writes out the owed work its access needs. BMP loading and saving, PNG saving, the clipboard and
 * a few GDI calls are built on that store. BitBlt takes a faster path when the destination holds
 * only a pending whole-bitmap fill.
 */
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
#include "PngEncoder.h"
#include "QtBridge.h"
#include "platform/Windows.h"

// A clipping region is one rectangle; CreateRectRgn makes it on the heap and DeleteObject frees
// it.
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

// Moves red from the low byte of a TColor to bits 16-23 and forces the alpha byte to 0xFF, so
// 0x0000FF (red) becomes 0xFFFF0000.
std::uint32_t ToPixel(TColor color) {
  return 0xFF000000u | (static_cast<std::uint32_t>(color & 0xFF) << 16) |
         (static_cast<std::uint32_t>(color & 0xFF00)) |
         (static_cast<std::uint32_t>(color >> 16) & 0xFF);
}

// The inverse of ToPixel with the alpha dropped: 0xFF336699 gives 0x996633.
TColor FromPixel(std::uint32_t pixel) {
  return static_cast<TColor>(((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16));
}

// When the rectangles do not meet, the result is clamped to zero width or height instead of going
// negative: {0,0,10,10} and {20,0,30,10} give {20,0,20,10}.
TRect Intersect(const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

// The top byte is widened before the shift by 24, so that shift is done in unsigned arithmetic.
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

// Wraps the pixel block in a QImage without copying it, at 4 bytes per pixel, so the image is
// valid only while the block lives; Format_RGB32 matches the stored 0xFFRRGGBB words.
QImage ViewOf(const TBitmap& bitmap) {
  return QImage(reinterpret_cast<const uchar*>(BitmapAccess::Bits(bitmap)), bitmap.Width(),
                bitmap.Height(), bitmap.Width() * 4, QImage::Format_RGB32);
}

}  // namespace

// ---- TCanvas ----

TRect TCanvas::ClipRect() const {
  // With no clip the whole bitmap is drawable; a selected clip is cut down to the bitmap.
  TRect whole{0, 0, bitmap_->Width(), bitmap_->Height()};
  return hasClip_ ? Intersect(whole, clip_) : whole;
}

void TCanvas::FillRect(const TRect& rect) {
  TRect r = Intersect(rect, ClipRect());
  // An empty or wholly clipped rectangle records nothing, so a pending fill is not disturbed.
  if (r.Width() <= 0 || r.Height() <= 0) return;
  BitmapAccess::DeferFill(*bitmap_, r, ToPixel(brush_.Color));
  BitmapAccess::Changed(*bitmap_);
}

void TCanvas::SelectClip(const TRect* rect) {
  // A null rectangle removes the clip; otherwise the rectangle is copied, so the caller's own need
  // not outlive the call.
  hasClip_ = rect != nullptr;
  if (rect != nullptr) clip_ = *rect;
}

// ---- TBitmap ----

TBitmap::TBitmap() { KeepFreedMemory(); }

TBitmap::~TBitmap() {
  std::free(bits_);
  std::free(keptBits_);
}

void TBitmap::SetWidth(int width) { Resize(width, height_); }
void TBitmap::SetHeight(int height) { Resize(width_, height); }
void TBitmap::SetSize(int width, int height) { Resize(width, height); }

namespace {

// The product is taken in long long so it cannot overflow int: 20000 x 20000 is 400,000,000
// pixels, over 2^28, and is refused.
void CheckBitmapSize(int width, int height) {
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide ||
      static_cast<long long>(width) * height > kMaxPixels) {
    throw EOutOfResources(FormatW("No hay recursos suficientes para una imagen de %d x %d píxeles.",
                                  width, height));
  }
}

}  // namespace

void TBitmap::Resize(int width, int height) {
  if (width == width_ && height == height_) return;
  CheckBitmapSize(width, height);
  // A pending fill belongs to the old size, so it is written into the old block before that block
  // becomes the source of the resize.
  if (pendingFill_) Settle();
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // At least 4 bytes are asked for, so a 0 x N bitmap still gets a block; the new block is left
  // unwritten until MaterializeResize fills it.
  auto* fresh = static_cast<std::uint32_t*>(std::malloc(std::max<std::size_t>(count, 1) * 4));
  if (fresh == nullptr) throw EOutOfResources(u"Memoria insuficiente para la imagen.");
  // The block before the first of a run of resizes is what the content comes from.
  if (resizeOwed_) {
    // Within a run of resizes the current block was never written, so it is only freed and the
    // first kept block stays the source.
    std::free(bits_);
  } else {
    keptBits_ = bits_;
    keptStride_ = width_;
    keptWidth_ = width_;
    keptHeight_ = height_;
    keptOrigin_ = std::move(rowOrigin_);
  }
  // The kept part shrinks to the smallest size seen in the run: 100x100 resized to 50x200 and then
  // to 80x80 keeps the top-left 50x80.
  keptWidth_ = std::min(keptWidth_, width);
  keptHeight_ = std::min(keptHeight_, height);
  bits_ = fresh;
  width_ = width;
  height_ = height;
  rowOrigin_.clear();
  owedRows_ = 0;
  resizeOwed_ = pending_ = true;
  Changed();
}

void TBitmap::MaterializeResize() const {
  resizeOwed_ = false;
  pending_ = pendingFill_;
  // The top-left content stays, as when a bitmap is resized on the original platform; the rest
  // is white. A row that repeats an earlier one still does (the white beside them is the same),
  // and so does every white row after the first: those are noted, not written.
  const int keepW = keptWidth_;
  const int keepH = keptHeight_;
  for (int y = 0; y < height_; ++y) {
    // Inside the kept rows, a row that repeated another in the old block repeats the same row in
    // the new one; rows below use their own index.
    const int origin =
        keptOrigin_.empty() || y >= keepH ? y : keptOrigin_[static_cast<std::size_t>(y)];
    if (origin != y) {
      NoteRepeat(y, origin);
    } else if (y > keepH) {
      // With keepH 80 and a height of 200, row 80 is written all white and rows 81 to 199 are
      // noted as repeats of row 80.
      NoteRepeat(y, keepH);
    } else {
      std::uint32_t* row = bits_ + static_cast<std::size_t>(y) * width_;
      const int kept = y < keepH ? keepW : 0;
      if (kept > 0) {
        std::memcpy(row, keptBits_ + static_cast<std::size_t>(y) * keptStride_,
                    static_cast<std::size_t>(kept) * 4);
      }
      std::fill(row + kept, row + width_, 0xFFFFFFFFu);
    }
  }
  DropKept();
}

void TBitmap::DropKept() const {
  std::free(keptBits_);
  keptBits_ = nullptr;
  keptOrigin_.clear();
  resizeOwed_ = false;
}

// For a caller that writes every pixel itself: the old content is not kept, the block is reused
// when the size matches, and the kept block, the pending fill and the repeats are all dropped.
void TBitmap::Reallocate(int width, int height) {
  CheckBitmapSize(width, height);
  if (width != width_ || height != height_ || bits_ == nullptr) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    auto* fresh = static_cast<std::uint32_t*>(std::malloc(std::max<std::size_t>(count, 1) * 4));
    if (fresh == nullptr) throw EOutOfResources(u"Memoria insuficiente para la imagen.");
    std::free(bits_);
    bits_ = fresh;
    width_ = width;
    height_ = height;
  }
  DropKept();
  pending_ = pendingFill_ = false;
  rowOrigin_.clear();
  owedRows_ = 0;
}

void TBitmap::NoteRepeat(int y, int origin) const {
  // The map is built on first use as the identity, each row its own origin, so only noted rows
  // differ; owedRows_ counts the copies still owed.
  if (rowOrigin_.empty()) {
    rowOrigin_.resize(static_cast<std::size_t>(height_));
    std::iota(rowOrigin_.begin(), rowOrigin_.end(), 0);
  }
  rowOrigin_[static_cast<std::size_t>(y)] = origin;
  ++owedRows_;
  pending_ = true;
}

void TBitmap::AssignPixels(const TBitmap& source) {
  if (&source == this) return;
  // The source's owed resize and fill are written out so its rows can be read directly; its
  // repeats are followed through Row, not copied.
  source.Materialize();
  if (source.pendingFill_) source.Settle();
  Reallocate(source.width_, source.height_);
  const auto stride = static_cast<std::size_t>(width_);
  for (int y = 0; y < height_; ++y) {
    const std::uint32_t* row = source.Row(y);
    // A row that shares its origin with the row above, or has the same bytes, points at the origin
    // of this bitmap's row above, so a run of equal rows stores one row here too.
    if (y > 0 && (source.OriginOf(y) == source.OriginOf(y - 1) ||
                  std::memcmp(row, source.Row(y - 1), stride * 4) == 0)) {
      NoteRepeat(y, OriginOf(y - 1));
    } else {
      std::memcpy(bits_ + static_cast<std::size_t>(y) * stride, row, stride * 4);
    }
  }
  Changed();
}

void TBitmap::Changed() {
  if (onChange_) onChange_(this);
}

void TBitmap::DeferFill(const TRect& rect, std::uint32_t pixel) {
  // A fill over the whole bitmap hides everything before it, so the kept block, the repeats and
  // any earlier fill are dropped unwritten.
  if (rect.Left == 0 && rect.Top == 0 && rect.Right == width_ && rect.Bottom == height_) {
    DropKept();  // every pixel is filled over: nothing owed before matters
    rowOrigin_.clear();
    owedRows_ = 0;
    pendingFill_ = false;
  }
  // Only one fill can be pending: whatever is still owed, an earlier smaller fill included, is
  // written before the new one is recorded.
  Settle();
  pending_ = pendingFill_ = true;
  fillRect_ = rect;
  fillPixel_ = pixel;
}

const std::uint32_t* TBitmap::Row(int y) const {
  Materialize();
  if (pendingFill_) Settle();
  // Points at the row whose bytes row y shares, so a repeated row is read without being copied.
  return bits_ + static_cast<std::size_t>(OriginOf(y)) * width_;
}

const std::uint32_t* TBitmap::BitsForRows(int top, int bottom) const {
  Materialize();
  if (pendingFill_) Settle();
  // Only the repeats inside [top, bottom) are copied out; rows outside may still be owed, so the
  // caller must read only those rows.
  if (!rowOrigin_.empty()) SettleRows(top, bottom);
  return bits_;
}

bool TBitmap::CopyOverFill(const TRect& target, const TBitmap& source, int sourceX,
                           int sourceY) {
  // Each destination row is written once, with the fill colour around the copied part, instead of
  // being filled and then overwritten. Returns false before changing anything when this bitmap
  // holds more than a pending fill of its whole area; BitBlt then takes the general path.
  if (&source == this || !pendingFill_ || !rowOrigin_.empty() || fillRect_.Left != 0 ||
      fillRect_.Top != 0 || fillRect_.Right != width_ || fillRect_.Bottom != height_) {
    return false;
  }
  source.Materialize();
  if (source.pendingFill_) source.Settle();
  pending_ = pendingFill_ = false;
  const std::uint32_t pixel = fillPixel_;
  const auto stride = static_cast<std::size_t>(width_);
  rowOrigin_.resize(static_cast<std::size_t>(height_));
  owedRows_ = 0;
  int filledRow = -1;  // the first row wholly in the fill's colour
  for (int r = 0; r < height_; ++r) {
    std::uint32_t* row = bits_ + static_cast<std::size_t>(r) * stride;
    int origin = r;
    // Rows above or below the target are pure fill: the first one is written and the others become
    // repeats of it.
    if (r < target.Top || r >= target.Bottom) {
      if (filledRow < 0) {
        std::fill_n(row, stride, pixel);
        filledRow = r;
      }
      origin = filledRow;
    } else {
      // The destination row that got the row which this source row repeats, if it got one.
      const int s = sourceY + (r - target.Top);
      const int sourceOrigin = source.OriginOf(s);
      // With target.Top 10 and sourceY 0, source row 3 repeating row 1 lands on destination row
      // 13; its counterpart is row 11, so row 13 takes row 11's origin.
      const int earlier = target.Top + (sourceOrigin - sourceY);
      if (sourceOrigin != s && earlier >= target.Top) {
        origin = rowOrigin_[static_cast<std::size_t>(earlier)];
      } else {
        std::fill_n(row, target.Left, pixel);
        std::memcpy(row + target.Left,
                    source.bits_ + static_cast<std::size_t>(sourceOrigin) * source.width_ + sourceX,
                    static_cast<std::size_t>(target.Width()) * 4);
        std::fill_n(row + target.Right, width_ - target.Right, pixel);
      }
    }
    rowOrigin_[static_cast<std::size_t>(r)] = origin;
    if (origin != r) ++owedRows_;
  }
  // With nothing owed the map is dropped, so readers see no repeats.
  if (owedRows_ == 0) rowOrigin_.clear();
  pending_ = owedRows_ > 0;
  return true;
}

void TBitmap::SettleRows(int top, int bottom) const {
  const auto stride = static_cast<std::size_t>(width_);
  top = std::max(top, 0);
  bottom = std::min(bottom, height_);
  // Each owed row takes a copy of its origin and becomes its own origin; the loop stops once
  // nothing is owed, and then the map is dropped.
  for (int y = top; y < bottom && owedRows_ > 0; ++y) {
    int& origin = rowOrigin_[static_cast<std::size_t>(y)];
    if (origin == y) continue;
    std::memcpy(bits_ + static_cast<std::size_t>(y) * stride,
                bits_ + static_cast<std::size_t>(origin) * stride, stride * 4);
    origin = y;
    --owedRows_;
  }
  if (owedRows_ == 0) {
    rowOrigin_.clear();
    pending_ = pendingFill_;
  }
}

std::uint32_t* TBitmap::BitsToOverwrite(const TRect& rect) {
  Materialize();
  if (!rowOrigin_.empty()) Settle();
  // The caller will write all of rect, so the fill goes only around it, in a band above, the parts
  // to the left and right, and a band below. Fill {0,0,100,100} and rect {10,20,30,40} give rows
  // 0-19, columns 0-9 and 30-99 of rows 20-39, and rows 40-99.
  if (pendingFill_) {
    pending_ = pendingFill_ = false;
    const TRect f = fillRect_;
    const TRect covered = Intersect(f, rect);
    if (covered.Width() <= 0 || covered.Height() <= 0) {
      FillBits(f, fillPixel_);
    } else {
      FillBits(TRect{f.Left, f.Top, f.Right, covered.Top}, fillPixel_);
      FillBits(TRect{f.Left, covered.Top, covered.Left, covered.Bottom}, fillPixel_);
      FillBits(TRect{covered.Right, covered.Top, f.Right, covered.Bottom}, fillPixel_);
      FillBits(TRect{f.Left, covered.Bottom, f.Right, f.Bottom}, fillPixel_);
    }
  }
  return bits_;
}

void TBitmap::SettlePending() const {
  Materialize();
  // Repeats are copied out first and the pending fill is painted over them after.
  if (!rowOrigin_.empty()) SettleRows(0, height_);
  if (pendingFill_) {
    pendingFill_ = false;
    FillBits(fillRect_, fillPixel_);
  }
  pending_ = false;
}

void TBitmap::FillBits(const TRect& rect, std::uint32_t pixel) const {
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  const auto stride = static_cast<std::size_t>(width_);
  std::uint32_t* first = bits_ + static_cast<std::size_t>(rect.Top) * stride + rect.Left;
  // When the rectangle spans full rows, its pixels are one contiguous run, since the stride equals
  // the width.
  if (rect.Width() == width_) {  // whole rows: one block
    std::fill_n(first, stride * static_cast<std::size_t>(rect.Height()), pixel);
    return;
  }
  // Otherwise the first row is filled and copied down, one memcpy per following row.
  std::fill_n(first, rect.Width(), pixel);
  for (int y = 1; y < rect.Height(); ++y) {
    std::memcpy(first + static_cast<std::size_t>(y) * stride, first,
                static_cast<std::size_t>(rect.Width()) * 4);
  }
}

TColor TBitmap::Pixel(int x, int y) const {
  // Outside the bitmap the answer is -1, which no FromPixel result equals, since those stay within
  // 24 bits.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
  Settle();
  return FromPixel(bits_[static_cast<std::size_t>(y) * width_ + x]);
}

void TBitmap::LoadFromStream(TMemoryStream* stream) {
  long start = stream->Position();
  long available = stream->Size() - start;
  const std::uint8_t* data = stream->Memory() + start;
  // 54 bytes are the 14-byte file header and the 40-byte info header that the fields below come
  // from.
  if (available < 54 || data[0] != 'B' || data[1] != 'M') {
    throw EInvalidGraphic(u"El mapa de bits no es válido.");
  }
  std::uint32_t offset = ReadLE32(data + 10);
  std::uint32_t headerSize = ReadLE32(data + 14);
  auto width = static_cast<std::int32_t>(ReadLE32(data + 18));
  auto height = static_cast<std::int32_t>(ReadLE32(data + 22));
  int bpp = data[28] | (data[29] << 8);
  std::uint32_t compression = ReadLE32(data + 30);
  // INT32_MIN is refused because negating it for a top-down picture would overflow.
  if (headerSize < 40 || width <= 0 || height == 0 || height == INT32_MIN ||
      (bpp != 24 && bpp != 32) || compression != 0) {
    throw EInvalidGraphic(u"El mapa de bits no es válido.");
  }
  bool topDown = height < 0;
  int rows = topDown ? -height : height;
  // Stored rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits take 9 bytes, giving a
  // stride of 12.
  std::size_t stride = ((static_cast<std::size_t>(width) * bpp + 31) / 32) * 4;
  // The offset is checked first and the rows against what remains after it, so neither side can
  // wrap below zero.
  if (offset > static_cast<std::size_t>(available) ||
      stride * static_cast<std::size_t>(rows) > static_cast<std::size_t>(available) - offset) {
    throw EInvalidGraphic(u"El mapa de bits está incompleto.");
  }
  // Reallocate applies the size limits, so an oversized header ends in EOutOfResources rather than
  // EInvalidGraphic.
  Reallocate(width, rows);
  const int bytes = bpp / 8;
  const auto rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytes);
  const std::uint8_t* previous = nullptr;
  int origin = 0;
  for (int y = 0; y < rows; ++y) {
    // A bottom-up file stores the last row first; bits_ always holds rows top-down.
    const std::uint8_t* src = data + offset + stride * static_cast<std::size_t>(topDown ? y : rows - 1 - y);
    std::uint32_t* dst = bits_ + static_cast<std::size_t>(y) * width;
    // A row equal to the one above (a symbol's module is several rows high) is noted, and
    // copied only when the pixels are read: a copy into a larger picture reads the first.
    if (previous != nullptr && std::memcmp(src, previous, rowBytes) == 0) {
      // Only the pixel bytes are compared, so padding does not stop a repeat; origin is the first
      // row of the run.
      NoteRepeat(y, origin);
    } else {
      origin = y;
      // B, G, R (and a fourth byte) read as one little-endian word, the alpha forced on; the
      // last pixel of a row is read bytewise so that no read passes the row's end.
      int x = 0;
      for (; x + 1 < width; ++x) {
        std::uint32_t word;
        std::memcpy(&word, src + static_cast<std::size_t>(x) * bytes, 4);
        // The fourth byte read, the next pixel's blue at 24 bits or the alpha at 32, lands in the
        // top byte and is replaced by the forced 0xFF.
        dst[x] = 0xFF000000u | word;
      }
      const std::uint8_t* last = src + static_cast<std::size_t>(x) * bytes;
      dst[x] = 0xFF000000u | (static_cast<std::uint32_t>(last[2]) << 16) | (last[1] << 8) | last[0];
    }
    previous = src;
  }
  // Leaves the stream just past the pixel data, measured from where reading began.
  stream->SetPosition(start + static_cast<long>(offset + stride * static_cast<std::size_t>(rows)));
  Changed();
}

void TBitmap::SaveToFile(const UnicodeString& fileName) {
  Settle();
  // Rows of 3 bytes per pixel are rounded up to 4: a width of 5 gives 15 bytes and a stride of 16.
  std::size_t stride = (static_cast<std::size_t>(width_) * 3 + 3) & ~static_cast<std::size_t>(3);
  std::size_t pixelBytes = stride * static_cast<std::size_t>(height_);
  std::vector<std::uint8_t> file;
  try {
    // The buffer starts zeroed, so the padding, compression 0 and the fields not set below stay 0.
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
  WriteLE32(h + 18, static_cast<std::uint32_t>(width_));
  WriteLE32(h + 22, static_cast<std::uint32_t>(height_));  // bottom-up, the usual form
  h[26] = 1;
  h[28] = 24;
  WriteLE32(h + 34, static_cast<std::uint32_t>(pixelBytes));
  for (int y = 0; y < height_; ++y) {
    // Row 0 of the bitmap goes at the end of the file, as the positive height declares.
    std::uint8_t* dst = h + 54 + stride * static_cast<std::size_t>(height_ - 1 - y);
    const std::uint32_t* src = bits_ + static_cast<std::size_t>(y) * width_;
    for (int x = 0; x < width_; ++x) {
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

// The picture keeps its own copy of the pixels, so later drawing on the bitmap does not change
// what is saved.
void TPngImage::Assign(const TBitmap* bitmap) { BitmapAccess::AssignPixels(copy_, *bitmap); }

void TPngImage::SaveToFile(const UnicodeString& fileName) {
  // A picture never drawn has no PNG form: the save fails, as a write that cannot be made.
  if (copy_.Width() == 0 || copy_.Height() == 0) {
    throw Exception(CannotWriteFileMessage(fileName, EINVAL));
  }
  std::vector<std::uint8_t> file;
  // A false result from EncodePng is reported as memory running short.
  if (!EncodePng(copy_, file)) throw EOutOfResources(kOutOfMemory);
  SaveBytes(fileName, reinterpret_cast<const char*>(file.data()), file.size());
}

// ---- TClipboard ----

void TClipboard::Assign(const TBitmap* bitmap) {
  // copy() gives the clipboard an image that owns its pixels, since ViewOf only borrows the
  // bitmap's block.
  QGuiApplication::clipboard()->setImage(ViewOf(*bitmap).copy());
}

TClipboard* Clipboard() {
  // Made on the first call and shared by every caller after.
  static TClipboard clipboard;
  return &clipboard;
}

// ---- GDI ----

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return new TRegion{TRect{left, top, right, bottom}};
}

int SelectClipRgn(HDC dc, HRGN region) {
  // Without a device context nothing is selected and 0 is returned; a null region removes the
  // clip.
  if (dc == nullptr) return 0;
  BitmapAccess::SelectClip(*dc, region != nullptr ? &region->rect : nullptr);
  return 1;
}

BOOL DeleteObject(HGDIOBJ object) {
  // Every object is taken as a region; deleting null does nothing and returns FALSE.
  delete static_cast<TRegion*>(object);
  return object != nullptr;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
  // Only a plain copy is done; any other raster operation, or a missing context, gives 0.
  if (dest == nullptr || source == nullptr || rop != SRCCOPY) return 0;
  TBitmap* to = BitmapAccess::BitmapOf(*dest);
  TBitmap* from = BitmapAccess::BitmapOf(*source);
  // The part that lies inside the destination's clip and inside the source.
  TRect target = Intersect(TRect{x, y, x + width, y + height}, dest->ClipRect());
  // Where the source's pixels land in destination coordinates: with x 10, sourceX 5 and a source
  // 20 wide, columns 5 to 24.
  TRect available{x - sourceX, y - sourceY, x - sourceX + from->Width(), y - sourceY + from->Height()};
  target = Intersect(target, available);
  // A copy that covers nothing still reports success.
  if (target.Width() <= 0 || target.Height() <= 0) return 1;
  if (BitmapAccess::CopyOverFill(*to, target, *from, target.Left - x + sourceX,
                                 target.Top - y + sourceY)) {
    BitmapAccess::Changed(*to);
    return 1;
  }
  // The source complete before the destination is touched.
  if (from == to) BitmapAccess::Bits(*from);
  // The destination's pending fill is written only outside target, since every target pixel is
  // overwritten below.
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
