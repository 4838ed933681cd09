// The SVG file's lines written plainly, one append after another.
#include "symbol/SvgLines.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <system_error>

#include "mainwindow/WebLinks.h"
#include "symbol/TextConv.h"
#include "symbol/Writesvg.h"

namespace {

// Texts and numbers are appended to one buffer. Numbers go through std::to_chars, so the file
// is the same under every locale.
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

}  // namespace

std::string SvgHead(const SymbolSettings& settings, const QRcode& symbol) {
  const int n = WrapInt(symbol.width + 2LL * settings.margin);
  const int realwidth = WrapInt(static_cast<long long>(n) * settings.moduleSize);
  // Pixels per centimetre, kept as a float on purpose: the printed size depends on it.
  const float scale = static_cast<float>(settings.dpi * 39.37007874015748 / 100.0);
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
       << FillEnd(settings.backgroundColor);
  head << "\t\t<g id=\"Pattern\">\n";
  return head.Str();
}

std::string SvgRunEnd(const SymbolSettings& settings) {
  return "\" height=\"1\" " + FillEnd(settings.symbolColor);
}

std::string PlainSvg(const SymbolSettings& settings, const QRcode& symbol) {
  const int w = symbol.width;
  const int margin = settings.margin;
  const std::string runEnd = SvgRunEnd(settings);
  SvgText svg;
  svg << SvgHead(settings, symbol);
  for (int y = 0; y < w; ++y) {
    const unsigned char* row = symbol.data + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < w;) {
      if ((row[x] & 1) == 0) {
        ++x;
        continue;
      }
      int end = x + 1;
      while (end < w && (row[end] & 1) != 0) ++end;
      svg << "\t\t\t<rect x=\"" << WrapInt(static_cast<long long>(margin) + x) << "\" y=\""
          << WrapInt(static_cast<long long>(margin) + y) << "\" width=\"" << end - x << runEnd;
      x = end;
    }
  }
  svg << kSvgTail;
  return svg.Str();
}
