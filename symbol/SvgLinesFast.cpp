// The SVG writer's fast path: modules read a word at a time, and each run line made of three
// pieces of fixed length prepared once per x, per row and per width.
#include "symbol/SvgLinesFast.h"

#include <qrencode.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "symbol/SvgLines.h"

namespace {

// The middle of row y's run lines: y and the start of the width.
std::string RowPart(int y) {
  char buf[16];
  return "\" y=\"" + std::string(buf, std::to_chars(buf, buf + sizeof buf, y).ptr) + "\" width=\"";
}

// Decimal digits of an int, as "%d" gives them. The numbers of a run's line are mostly below
// 1000, so those come from a table.
class Digits {
 public:
  Digits() {
    for (int v = 0; v < 1000; ++v) {
      char* end = std::to_chars(table_[v].text, table_[v].text + 3, v).ptr;
      table_[v].size = static_cast<unsigned char>(end - table_[v].text);
    }
  }
  // Writes at out, which has room for 11 characters; returns the end.
  char* Put(char* out, int value) const {
    if (static_cast<unsigned>(value) < 1000) {
      std::memcpy(out, table_[value].text, 3);
      return out + table_[value].size;
    }
    return std::to_chars(out, out + 11, value).ptr;
  }

 private:
  struct Entry {
    char text[3];
    unsigned char size;
  };
  Entry table_[1000];
};

// A short part of a run's line, copied with its full fixed length: a few wide moves instead
// of a call. The bytes past the part's end land where the next part goes.
template <std::size_t Capacity>
class Piece {
 public:
  explicit Piece(std::string_view text) : size_(std::min(text.size(), Capacity)) {
    std::memcpy(bytes_, text.data(), size_);
  }
  char* CopyTo(char* out) const {
    std::memcpy(out, bytes_, Capacity);
    return out + size_;
  }

 private:
  char bytes_[Capacity] = {};
  std::size_t size_;
};

// The symbol's rows as bits (bit x of a row is module x's bit 0; the other bits of a module
// are ignored), so that runs are found a word at a time rather than by a branch per module.
// Each row has at least one light padding bit after its last module, where a run that
// reaches the row's end stops.
class ModuleBits {
 public:
  explicit ModuleBits(const QRcode& symbol)
      : w_(std::max(symbol.width, 0)),
        words_(static_cast<std::size_t>(w_) / 64 + 1),
        bits_(static_cast<std::size_t>(w_) * words_, 0) {
    for (int y = 0; y < w_; ++y) {
      const unsigned char* row = symbol.data + static_cast<std::size_t>(y) * w_;
      std::uint64_t* bits = &bits_[static_cast<std::size_t>(y) * words_];
      int x = 0;
      // Eight modules at a time: their bits 0 gathered into one byte by one multiplication
      // (the first module in the lowest byte: little-endian).
      static_assert(std::endian::native == std::endian::little);
      for (; x + 8 <= w_; x += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, row + x, 8);
        eight = ((eight & 0x0101010101010101u) * 0x0102040810204080u) >> 56;
        bits[x >> 6] |= eight << (x & 63);
      }
      for (; x < w_; ++x) bits[x >> 6] |= static_cast<std::uint64_t>(row[x] & 1) << (x & 63);
    }
  }

  // The number of runs of dark modules in all rows.
  std::size_t Runs() const {
    std::size_t runs = 0;
    for (std::size_t y = 0; y < static_cast<std::size_t>(w_); ++y) {
      std::uint64_t carry = 0;
      for (std::size_t i = 0; i < words_; ++i) {
        const std::uint64_t word = bits_[y * words_ + i];
        runs += static_cast<std::size_t>(std::popcount(word & ~((word << 1) | carry)));
        carry = word >> 63;
      }
    }
    return runs;
  }

  // Calls run(x0, x1) for each maximal run of dark modules x0 to x1 - 1 in row y, from left to
  // right: the runs a pen writes that is off at the row's start, turned on by a dark module
  // and off by a light one. A run starts at a dark module whose left neighbour is light or
  // absent, and ends at a light module (or the padding) whose left neighbour is dark.
  template <typename Run>
  void ForEachRun(int y, Run run) {
    starts_.clear();
    ends_.clear();
    const std::uint64_t* row = &bits_[static_cast<std::size_t>(y) * words_];
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < words_; ++i) {
      const std::uint64_t word = row[i];
      const std::uint64_t left = (word << 1) | carry;
      const int base = static_cast<int>(i * 64);
      for (std::uint64_t m = word & ~left; m != 0; m &= m - 1) {
        starts_.push_back(base + std::countr_zero(m));
      }
      for (std::uint64_t m = ~word & left; m != 0; m &= m - 1) {
        ends_.push_back(base + std::countr_zero(m));
      }
      carry = word >> 63;
    }
    for (std::size_t k = 0; k < starts_.size(); ++k) run(starts_[k], ends_[k]);
  }

 private:
  int w_;
  std::size_t words_;
  std::vector<std::uint64_t> bits_;
  std::vector<int> starts_, ends_;
};

}  // namespace

SvgBytes FastSvg(const SymbolSettings& settings, const QRcode& symbol) {
  const int w = symbol.width;
  const int margin = settings.margin;
  const std::string head = SvgHead(settings, symbol);

  // One line per run of dark modules: "\t\t\t<rect x=\"" and x, the row's part (y and the start
  // of the width), then the width and the fill. The first and the last part are made once for
  // every x and every width a run can have, so a line is three copies of fixed length.
  constexpr std::string_view kRunStart = "\t\t\t<rect x=\"";
  const std::string runEnd = SvgRunEnd(settings);
  constexpr std::size_t kStartRoom = 32, kRowRoom = 32, kEndRoom = 96;
  constexpr std::size_t kLineRoom = kStartRoom + kRowRoom + kEndRoom;
  static const Digits digits;
  std::vector<Piece<kStartRoom>> starts;  // by x
  std::vector<Piece<kEndRoom>> ends;      // by width
  starts.reserve(static_cast<std::size_t>(std::max(w, 0)));
  ends.reserve(static_cast<std::size_t>(std::max(w, 0)) + 1);
  for (int x = 0; x < w; ++x) {
    char text[kStartRoom];
    std::memcpy(text, kRunStart.data(), kRunStart.size());
    char* end = digits.Put(text + kRunStart.size(), WrapInt(static_cast<long long>(margin) + x));
    starts.emplace_back(std::string_view(text, static_cast<std::size_t>(end - text)));
  }
  for (int width = 0; width <= w; ++width) {
    char text[16];
    char* end = digits.Put(text, width);
    ends.emplace_back(std::string(text, end) + runEnd);
  }
  ModuleBits modules(symbol);
  const std::size_t room =
      head.size() + modules.Runs() * kLineRoom + kSvgTail.size() + 64;
  SvgBytes bytes{std::unique_ptr<char[]>(new char[room]), 0};
  char* out = bytes.data.get();
  std::memcpy(out, head.data(), head.size());
  out += head.size();

  for (int y = 0; y < w; ++y) {
    const Piece<kRowRoom> rowPart(RowPart(WrapInt(static_cast<long long>(margin) + y)));
    modules.ForEachRun(y, [&](int x0, int x1) {
      out = starts[static_cast<std::size_t>(x0)].CopyTo(out);
      out = rowPart.CopyTo(out);
      out = ends[static_cast<std::size_t>(x1 - x0)].CopyTo(out);
    });
  }
  std::memcpy(out, kSvgTail.data(), kSvgTail.size());
  bytes.size = static_cast<std::size_t>(out + kSvgTail.size() - bytes.data.get());
  return bytes;
}
