// The SVG writer's fast path: the same bytes as PlainSvg (symbol/SvgLines.h), built fast
// enough for the largest symbol to meet the export's time target.
#pragma once

#include <qrencode.h>

#include <cstddef>
#include <memory>

#include "symbol/SymbolSettings.h"

// The whole file in one block, filled once and written once.
struct SvgBytes {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
};

// The bytes of PlainSvg(settings, symbol).
SvgBytes FastSvg(const SymbolSettings& settings, const QRcode& symbol);
