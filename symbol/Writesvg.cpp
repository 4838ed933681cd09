#include "symbol/Writesvg.h"

#include <qrencode.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <system_error>

#include "mainwindow/UPpal.h"
#include "mainwindow/WebLinks.h"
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

// Texts and numbers are appended to one buffer that is written in one go. Numbers go through
// std::to_chars, so the file is the same under every locale (no decimal comma).
class SvgText {
 public:
  SvgText& operator<<(const char* text) {
    out_ += text;
    return *this;
  }
  SvgText& operator<<(const std::string& text) {
    out_ += text;
    return *this;
  }
  SvgText& operator<<(int value) {
    char buf[16];
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    out_.append(buf, result.ptr);
    return *this;
  }
  // A fixed-point number with the given decimals, as printf's "%.Nf" would give it in the
  // "C" locale.
  SvgText& Fixed(double value, int decimals) {
    char buf[400];  // room for any double in fixed form
    auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    out_.append(buf, result.ptr);
    return *this;
  }
  void Reserve(std::size_t size) { out_.reserve(size); }
  const std::string& Str() const { return out_; }

 private:
  std::string out_;
};

// R, G, B as lower-case hex, red first; at most six digits, as a 7-character buffer holds.
std::string ColorText(const int rgba[4]) {
  char buf[7];
  std::snprintf(buf, sizeof buf, "%02x%02x%02x", static_cast<unsigned>(rgba[0]),
                static_cast<unsigned>(rgba[1]), static_cast<unsigned>(rgba[2]));
  return buf;
}

double Opacity(const int rgba[4]) { return static_cast<unsigned>(rgba[3]) / 255.0; }

std::string BuildSvg(const TForm_QR& form, const QRcode& symbol) {
  const int w = symbol.width;
  const int margin = form.Margen;
  const int n = w + 2 * margin;
  const int realwidth = n * form.ModuleSize;
  // Pixels per centimetre, kept as a float on purpose: the printed size depends on it.
  const float scale = static_cast<float>(form.Dpi * 39.37007874015748 / 100.0);
  const double size = realwidth / static_cast<double>(scale);
  const std::string background = ColorText(form.ColorFondoRGBA);
  const std::string foreground = ColorText(form.ColorSimboloRGBA);
  const bool backgroundOpaque = form.ColorFondoRGBA[3] == 255;
  const bool foregroundOpaque = form.ColorSimboloRGBA[3] == 255;
  const double foregroundOpacity = Opacity(form.ColorSimboloRGBA);

  SvgText svg;
  const std::size_t modules = w > 0 ? static_cast<std::size_t>(w) * static_cast<std::size_t>(w) : 0;
  svg.Reserve(1024 + modules * 40);  // enough for the runs of a typical symbol
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  svg << "<!-- QR Code - Klemvarto (" << WideToUtf8(kMakerWebAddress) << ") - Creado con qrencode "
      << QRcode_APIVersionString() << " (" << kEncoderHomePage << ") -->\n";
  svg << "<svg width=\"";
  svg.Fixed(size, 2) << "cm\" height=\"";
  svg.Fixed(size, 2) << "cm\" viewBox=\"0 0 " << n << " " << n
                     << "\" preserveAspectRatio=\"none\" version=\"1.1\" "
                        "xmlns=\"http://www.w3.org/2000/svg\">\n";
  svg << "\t<g id=\"QRcode\">\n";
  svg << "\t\t<rect x=\"0\" y=\"0\" width=\"" << n << "\" height=\"" << n << "\" fill=\"#"
      << background;
  if (backgroundOpaque) {
    svg << "\" />\n";
  } else {
    svg << "\" fill-opacity=\"";
    svg.Fixed(Opacity(form.ColorFondoRGBA), 6) << "\" />\n";
  }
  svg << "\t\t<g id=\"Pattern\">\n";

  auto run = [&](int y, int x0, int x1) {
    svg << "\t\t\t<rect x=\"" << margin + x0 << "\" y=\"" << margin + y << "\" width=\""
        << x1 - x0 << "\" height=\"1\" fill=\"#" << foreground;
    if (foregroundOpaque) {
      svg << "\" />\n";
    } else {
      svg << "\" fill-opacity=\"";
      svg.Fixed(foregroundOpacity, 6) << "\" />\n";
    }
  };
  const unsigned char* row = symbol.data;
  for (int y = 0; y < w; ++y, row += w) {
    bool pen = false;
    int x0 = 0;
    for (int x = 0; x < w; ++x) {
      if (!pen) {
        x0 = x;
        pen = (row[x] & 1) != 0;
      } else if ((row[x] & 1) == 0) {
        run(y, x0, x);
        pen = false;
      }
    }
    if (pen) run(y, x0, w);
  }

  svg << "\t\t</g>\n";
  svg << "\t</g>\n";
  svg << "</svg>\n";
  return svg.Str();
}

// A name beside the target for the file being written; it replaces the target only once
// complete, so a failed export never leaves half a file under the chosen name.
std::FILE* OpenTemporaryBeside(const std::string& path, std::string& tempPath) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".~%08x", static_cast<unsigned>(random()));
    tempPath = path + suffix;
    // "x": fails instead of reusing a file that already has this name.
    std::FILE* file = std::fopen(tempPath.c_str(), "wbx");
    if (file != nullptr) return file;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

}  // namespace

int WriteSVG(TForm_QR* form, const QRcode* symbol, const char* path) {
  if (symbol == nullptr) return -1;
  form->ModuleSize = StrToIntDef(form->Edit1->Text(), 3);

  std::string target = path;
  std::string tempPath;
  std::FILE* file = OpenTemporaryBeside(target, tempPath);
  if (file == nullptr) return -1;

  bool written;
  try {
    const std::string text = BuildSvg(*form, *symbol);
    written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  } catch (...) {
    std::fclose(file);
    std::remove(tempPath.c_str());
    throw;
  }
  written = (std::fclose(file) == 0) && written;
  if (!written || std::rename(tempPath.c_str(), target.c_str()) != 0) {
    std::remove(tempPath.c_str());
    return -1;
  }
  return 0;
}
