// TBitmap with its TCanvas and TBrush, TGraphic::SaveToFile, TPngImage, and the clipboard.
//
// Behaviours reproduced from the VCL:
// - a bitmap loads a BMP from a stream at the stream's position (top-down or bottom-up,
//   24 or 32 bits per pixel); a bitmap whose size changes keeps its top-left content;
// - a canvas's ClipRect is the selected clip region's box, or the whole bitmap;
// - saving writes the whole file or nothing: a failed save leaves no half-written file and
//   raises an Exception whose message names the file.
//
// Differences from the VCL:
// - a canvas paints only with its brush (FillRect) and the GDI calls of Windows.h; a bitmap has
//   no ScanLine and its canvas no Pixels: only the layer reads and writes pixels, through
//   platform/BitmapAccess.h;
// - the OnChange event is set with SetOnChange.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Classes.h"
#include "platform/SysUtils.h"
#include "platform/Types.h"

class TBitmap;

enum TPixelFormat { pfDevice, pf1bit, pf8bit, pf24bit, pf32bit };

struct TBrush {
  TColor Color = clWhite;
};

class TCanvas {
 public:
  explicit TCanvas(TBitmap* bitmap) : bitmap_(bitmap) {}
  HDC Handle() { return this; }
  TBrush* Brush() { return &brush_; }
  // The clip region's box, or the whole bitmap when no region is selected.
  TRect ClipRect() const;
  // Fills the rectangle, within the clip region, with the brush's colour.
  void FillRect(const TRect& rect);

 private:
  friend class BitmapAccess;
  void SelectClip(const TRect* rect);
  TBitmap* bitmap_;
  TBrush brush_;
  bool hasClip_ = false;
  TRect clip_;
};

class TGraphic : public TObject {
 public:
  virtual void SaveToFile(const UnicodeString& fileName) = 0;
};

class TBitmap : public TGraphic {
 public:
  TBitmap();
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Throws EOutOfResources when the size is negative or too large for a bitmap.
  void SetWidth(int width);
  void SetHeight(int height);
  void SetSize(int width, int height);
  TPixelFormat PixelFormat() const { return pixelFormat_; }
  void SetPixelFormat(TPixelFormat format) { pixelFormat_ = format; }
  TCanvas* Canvas() { return &canvas_; }

  // Reads a BMP at the stream's position; throws EInvalidGraphic when it is not one.
  void LoadFromStream(TMemoryStream* stream);
  // Writes a BMP file (24 bits per pixel).
  void SaveToFile(const UnicodeString& fileName) override;

  // OnChange: runs after each change of the pixels.
  void SetOnChange(TNotifyEvent onChange) { onChange_ = std::move(onChange); }

 private:
  // The layer reaches the pixels, the deferred fills and the rows' notes through BitmapAccess
  // (platform/BitmapAccess.h), which says what each of these does.
  friend class BitmapAccess;
  TColor Pixel(int x, int y) const;
  std::uint32_t* Bits() {
    Settle();
    return bits_;
  }
  const std::uint32_t* Bits() const {
    Settle();
    return bits_;
  }
  void Changed();
  void DeferFill(const TRect& rect, std::uint32_t pixel);
  std::uint32_t* BitsToOverwrite(const TRect& rect);
  const std::uint32_t* Row(int y) const;
  int OriginOf(int y) const {
    Materialize();
    return rowOrigin_.empty() ? y : rowOrigin_[static_cast<std::size_t>(y)];
  }
  void AssignPixels(const TBitmap& source);
  const std::uint32_t* BitsForRows(int top, int bottom) const;
  bool CopyOverFill(const TRect& target, const TBitmap& source, int sourceX, int sourceY);

  void Resize(int width, int height);
  // Deferred work is done when the pixels are read: a resize (which a fill of the whole
  // bitmap makes moot), a fill, and the copies of rows that repeat an earlier row (a symbol's
  // module is several rows high).
  void Materialize() const {
    if (resizeOwed_) MaterializeResize();
  }
  void MaterializeResize() const;
  void DropKept() const;
  void Settle() const {
    if (pending_) SettlePending();
  }
  void SettlePending() const;
  void SettleRows(int top, int bottom) const;
  // Sizes the pixel block for content that will be written whole (not cleared), with nothing
  // owed; keeps the block when the size stays.
  void Reallocate(int width, int height);
  void NoteRepeat(int y, int origin) const;
  void FillBits(const TRect& rect, std::uint32_t pixel) const;
  int width_ = 0;
  int height_ = 0;
  std::uint32_t* bits_ = nullptr;
  mutable bool pending_ = false;
  mutable bool pendingFill_ = false;
  TRect fillRect_;
  std::uint32_t fillPixel_ = 0;
  // For each row, the row whose pixels it repeats (itself when its own are there); empty when
  // every row is complete.
  mutable std::vector<int> rowOrigin_;
  mutable int owedRows_ = 0;
  // An owed resize: the pixel block before it, its width and row notes, and how much of its
  // top-left the new size keeps; bits_ is already the new size's block.
  mutable bool resizeOwed_ = false;
  mutable std::uint32_t* keptBits_ = nullptr;
  mutable int keptStride_ = 0;
  mutable int keptWidth_ = 0;
  mutable int keptHeight_ = 0;
  mutable std::vector<int> keptOrigin_;
  TPixelFormat pixelFormat_ = pfDevice;
  TCanvas canvas_{this};
  TNotifyEvent onChange_;
};

class EOutOfResources : public Exception {
 public:
  using Exception::Exception;
};

class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

// The PNG writer: Assign takes a copy of a bitmap's pixels, as the PNG file's bytes (and raises
// EOutOfResources when memory runs short for them).
class TPngImage : public TGraphic {
 public:
  TPngImage();
  ~TPngImage() override;
  void Assign(const TBitmap* bitmap);
  void SaveToFile(const UnicodeString& fileName) override;

 private:
  std::vector<std::uint8_t> file_;
};

class TClipboard {
 public:
  // Puts a copy of the bitmap on the desktop's clipboard as an image.
  void Assign(const TBitmap* bitmap);
};
TClipboard* Clipboard();
