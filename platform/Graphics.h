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
#include <memory>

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

  int Width() const;
  int Height() const;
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
  std::uint32_t* Bits();
  const std::uint32_t* Bits() const;
  void Changed();
  void DeferFill(const TRect& rect, std::uint32_t pixel);
  std::uint32_t* BitsToOverwrite(const TRect& rect);
  const std::uint32_t* Row(int y) const;
  int OriginOf(int y) const;
  void AssignPixels(const TBitmap& source);
  const std::uint32_t* BitsForRows(int top, int bottom) const;
  bool CopyOverFill(const TRect& target, const TBitmap& source, int sourceX, int sourceY);
  void Resize(int width, int height);

  // The pixel block and the work deferred on it until the pixels are read (platform/Graphics.cpp).
  struct Pixels;
  std::unique_ptr<Pixels> pixels_;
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
