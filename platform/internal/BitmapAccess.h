// The layer's own reach into a bitmap and its canvas: the raw pixels, the deferred fills and the
// notes of rows that repeat another. For platform/ sources, tests and benchmarks only; the
// program's logic draws through TCanvas and the GDI calls.
#pragma once

#include "LayerOnly.h"

#include <cstdint>

#include "platform/Graphics.h"

class BitmapAccess {
 public:
  // The pixel at (x, y) as a TColor; -1 outside the bitmap.
  static TColor Pixel(const TBitmap& bitmap, int x, int y) { return bitmap.Pixel(x, y); }

  // 32-bit pixels 0xFFRRGGBB, row by row, Width() per row, with everything owed done.
  static std::uint32_t* Bits(TBitmap& bitmap) { return bitmap.Bits(); }
  static const std::uint32_t* Bits(const TBitmap& bitmap) { return bitmap.Bits(); }

  // Runs the bitmap's OnChange.
  static void Changed(TBitmap& bitmap) { bitmap.Changed(); }

  // A fill of the rectangle (inside the bitmap) that is done when the pixels are next read, so
  // that a copy over it only fills what it leaves uncovered.
  static void DeferFill(TBitmap& bitmap, const TRect& rect, std::uint32_t pixel) {
    bitmap.DeferFill(rect, pixel);
  }

  // The pixels as they are about to be painted over the rectangle (inside the bitmap): a
  // deferred fill is done outside it only.
  static std::uint32_t* BitsToOverwrite(TBitmap& bitmap, const TRect& rect) {
    return bitmap.BitsToOverwrite(rect);
  }

  // Row y's pixels for reading, without completing the other rows.
  static const std::uint32_t* Row(const TBitmap& bitmap, int y) { return bitmap.Row(y); }

  // The row whose pixels row y repeats (y itself when they are its own).
  static int OriginOf(const TBitmap& bitmap, int y) { return bitmap.OriginOf(y); }

  // Gives target the size and pixels of source; a row equal to the one above is noted rather
  // than copied.
  static void AssignPixels(TBitmap& target, const TBitmap& source) { target.AssignPixels(source); }

  // The pixels with rows top to bottom - 1 complete, for painting a part; the other rows may
  // still be owed their copy.
  static const std::uint32_t* BitsForRows(const TBitmap& bitmap, int top, int bottom) {
    return bitmap.BitsForRows(top, bottom);
  }

  // When bitmap is wholly under a deferred fill, copies the source's pixels from
  // (sourceX, sourceY) into target (inside both) and returns true; a row that repeats an earlier
  // one is noted rather than copied. Otherwise does nothing and returns false.
  static bool CopyOverFill(TBitmap& bitmap, const TRect& target, const TBitmap& source, int sourceX,
                           int sourceY) {
    return bitmap.CopyOverFill(target, source, sourceX, sourceY);
  }

  // The bitmap a canvas draws on.
  static TBitmap* BitmapOf(const TCanvas& canvas) { return canvas.bitmap_; }

  // Selects the clip rectangle, or none (null): what SelectClipRgn does.
  static void SelectClip(TCanvas& canvas, const TRect* rect) { canvas.SelectClip(rect); }
};
