// The SVG file of a symbol as its format describes it, line by line: the head and tail that
// every writer shares, and the plain writer of the run lines that the fast one must match.
#pragma once

#include <qrencode.h>

#include <string>
#include <string_view>

#include "symbol/SymbolSettings.h"

// int arithmetic that wraps instead of overflowing, as the sums of absurd margins do in C.
inline int WrapInt(long long value) { return static_cast<int>(static_cast<unsigned>(value)); }

// Everything before the first run line, from the margin, module size, dpi and background
// colour: the XML declaration, the comment, the root element with the printed size
// and the view box, the background and the opening of the pattern group.
std::string SvgHead(const SymbolSettings& settings, const QRcode& symbol);

// What follows a run line's width: its height and the symbol colour's fill.
std::string SvgRunEnd(const SymbolSettings& settings);

inline constexpr std::string_view kSvgTail = "\t\t</g>\n\t</g>\n</svg>\n";

// The whole file, one line per run of dark modules (bit 0 of a module's byte) as a pen writes
// them that is off at each row's start, turned on by a dark module and off by a light one.
// Numbers come out the same under every locale (no decimal comma).
std::string PlainSvg(const SymbolSettings& settings, const QRcode& symbol);
