#include "symbol/Writesvg.h"

#include <qrencode.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "mainwindow/UPpal.h"
#include "mainwindow/WebLinks.h"
#include "platform/FileReplace.h"
#include "symbol/Generator.h"
#include "symbol/TextConv.h"

int SetColorFromHex(TForm_QR*, int rgba[4], const char* hex) {
  // %x stores through unsigned int*; the elements are ints of the same size.
  auto* element = reinterpret_cast<unsigned int*>(rgba);
  const int n = static_cast<int>(std::strlen(hex));
  int consumed = n;
  if (n == 6) {
    int read = std::sscanf(hex, "%02x%02x%02x%n", &element[2], &element[1], &element[0],
                           &consumed);
    if (read >= 3 && consumed == 6) {
      rgba[3] = 255;
      return 0;
    }
  } else if (n == 8) {
    int read = std::sscanf(hex, "%02x%02x%02x%02x%n", &element[3], &element[2], &element[1],
                           &element[0], &consumed);
    if (read >= 4 && consumed == 8) return 0;
  }
  return -1;
}

namespace {

// Texts and numbers are appended to one buffer. Numbers go through std::to_chars, so the file
// is the same under every locale (no decimal comma).
class SvgText {
 public:
  SvgText& operator<<(std::string_view text) {
    out_.append(text);
    return *this;
  }
  SvgText& operator<<(int value) {
    char buf[16];
    out_.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
    return *this;
  }
  const std::string& Str() const { return out_; }

 private:
  std::string out_;
};

// A fixed-point number with the given decimals, as printf's "%.Nf" gives it in the "C" locale.
std::string Fixed(double value, int decimals) {
  char buf[400];  // room for any double in fixed form
  auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  return std::string(buf, result.ptr);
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

// int arithmetic that wraps instead of overflowing, as the sums of absurd margins do in C.
int Wrap(long long value) { return static_cast<int>(static_cast<unsigned>(value)); }

// R, G, B as lower-case hex, red first; at most six digits, as a 7-character buffer holds.
std::string ColorText(const int rgba[4]) {
  char buf[7];
  std::snprintf(buf, sizeof buf, "%02x%02x%02x", static_cast<unsigned>(rgba[0]),
                static_cast<unsigned>(rgba[1]), static_cast<unsigned>(rgba[2]));
  return buf;
}

// The end of a rectangle's line: the fill, with its opacity unless the colour is opaque.
std::string FillEnd(const int rgba[4]) {
  std::string end = "fill=\"#" + ColorText(rgba);
  if (rgba[3] != 255) {
    end += "\" fill-opacity=\"" + Fixed(static_cast<unsigned>(rgba[3]) / 255.0, 6);
  }
  return end + "\" />\n";
}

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

// The whole file in one block, filled once and written once.
struct SvgBytes {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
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

SvgBytes BuildSvg(const TForm_QR& form, const QRcode& symbol) {
  const int w = symbol.width;
  const int margin = form.Margen;
  const int n = Wrap(w + 2LL * margin);
  const int realwidth = Wrap(static_cast<long long>(n) * form.ModuleSize);
  // Pixels per centimetre, kept as a float on purpose: the printed size depends on it.
  const float scale = static_cast<float>(form.Dpi * 39.37007874015748 / 100.0);
  const std::string size = Fixed(realwidth / static_cast<double>(scale), 2);

  SvgText head;
  head << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  head << "<!-- QR Code - Klemvarto (" << WideToUtf8(kMakerWebAddress) << ") - Creado con qrencode "
       << QRcode_APIVersionString() << " (" << kEncoderHomePage << ") -->\n";
  head << "<svg width=\"" << size << "cm\" height=\"" << size << "cm\" viewBox=\"0 0 " << n << " "
       << n << "\" preserveAspectRatio=\"none\" version=\"1.1\" "
       << "xmlns=\"http://www.w3.org/2000/svg\">\n";
  head << "\t<g id=\"QRcode\">\n";
  head << "\t\t<rect x=\"0\" y=\"0\" width=\"" << n << "\" height=\"" << n << "\" "
       << FillEnd(form.ColorFondoRGBA);
  head << "\t\t<g id=\"Pattern\">\n";
  constexpr std::string_view kTail = "\t\t</g>\n\t</g>\n</svg>\n";

  // One line per run of dark modules: "\t\t\t<rect x=\"" and x, the row's part (y and the start
  // of the width), then the width and the fill. The first and the last part are made once for
  // every x and every width a run can have, so a line is three copies of fixed length.
  constexpr std::string_view kRunStart = "\t\t\t<rect x=\"";
  const std::string runEnd = "\" height=\"1\" " + FillEnd(form.ColorSimboloRGBA);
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
    char* end = digits.Put(text + kRunStart.size(), Wrap(static_cast<long long>(margin) + x));
    starts.emplace_back(std::string_view(text, static_cast<std::size_t>(end - text)));
  }
  for (int width = 0; width <= w; ++width) {
    char text[16];
    char* end = digits.Put(text, width);
    ends.emplace_back(std::string(text, end) + runEnd);
  }
  ModuleBits modules(symbol);
  const std::size_t room =
      head.Str().size() + modules.Runs() * kLineRoom + kTail.size() + 64;
  SvgBytes bytes{std::unique_ptr<char[]>(new char[room]), 0};
  char* out = bytes.data.get();
  std::memcpy(out, head.Str().data(), head.Str().size());
  out += head.Str().size();

  for (int y = 0; y < w; ++y) {
    SvgText part;
    part << "\" y=\"" << Wrap(static_cast<long long>(margin) + y) << "\" width=\"";
    const Piece<kRowRoom> rowPart(part.Str());
    modules.ForEachRun(y, [&](int x0, int x1) {
      out = starts[static_cast<std::size_t>(x0)].CopyTo(out);
      out = rowPart.CopyTo(out);
      out = ends[static_cast<std::size_t>(x1 - x0)].CopyTo(out);
    });
  }
  std::memcpy(out, kTail.data(), kTail.size());
  bytes.size = static_cast<std::size_t>(out + kTail.size() - bytes.data.get());
  return bytes;
}

}  // namespace

int WriteSVG(TForm_QR* form, const QRcode* symbol, const char* path) {
  if (symbol == nullptr) return -1;
  form->ModuleSize = StrToIntDef(form->Edit1->Text(), 3);
  // Settings the picture refuses would give a broken file (wrapped coordinates, a view box
  // smaller than the symbol).
  if (!PictureSizeAcceptable(form, *symbol)) return kSvgRefused;
  const SvgBytes svg = BuildSvg(*form, *symbol);
  const int error = ReplaceFileContents(path, svg.data.get(), svg.size);
  if (error == 0) return 0;
  errno = error;
  return -1;
}
