// WriteSVG on hand-built symbols (widths from -3 to 177, the largest symbol, random module bytes) with any module
// size text, margin and colours, 32-bit extremes included, at 72 or 96 dpi, into a tmpfs
// folder. The file must be byte for byte what a plain writer that follows the format line by
// line gives with printf in the "C" locale (the target runs under a decimal-comma locale when
// one is installed), and nothing but the file may be left in the folder.
#include <locale.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "mainwindow/WebLinks.h"
#include "symbol/TextConv.h"
#include "symbol/Writesvg.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

int Wrapped(long long value) { return static_cast<int>(static_cast<unsigned>(value)); }

// printf in the "C" locale, whatever the process's locale is.
template <typename... Args>
std::string Print(const char* format, Args... args) {
  static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  locale_t previous = uselocale(c);
  char buf[512];
  std::snprintf(buf, sizeof buf, format, args...);
  uselocale(previous);
  return buf;
}

std::string ColourText(const int rgba[4]) {
  char buf[7];
  std::snprintf(buf, sizeof buf, "%02x%02x%02x", static_cast<unsigned>(rgba[0]),
                static_cast<unsigned>(rgba[1]), static_cast<unsigned>(rgba[2]));
  return buf;
}

std::string Fill(const int rgba[4]) {
  if (rgba[3] == 255) return "fill=\"#" + ColourText(rgba) + "\" />\n";
  return "fill=\"#" + ColourText(rgba) + "\" fill-opacity=\"" +
         Print("%f", static_cast<unsigned>(rgba[3]) / 255.0) + "\" />\n";
}

// The file as the format describes it, with the pen of the run scan.
std::string ReferenceSvg(const QRcode& symbol, int moduleSize, int margin, int dpi,
                         const int light[4], const int dark[4]) {
  const int w = symbol.width;
  const int n = Wrapped(static_cast<long long>(w) + 2LL * margin);
  const int realwidth = Wrapped(static_cast<long long>(n) * moduleSize);
  const float scale = static_cast<float>(dpi * 39.37007874015748 / 100.0);
  const double size = realwidth / static_cast<double>(scale);
  std::string svg;
  svg.reserve(1024 + static_cast<std::size_t>(w > 0 ? w : 0) * w * 40);
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  svg += "<!-- QR Code - Klemvarto (" + WideToUtf8(kMakerWebAddress) + ") - Creado con qrencode " +
         QRcode_APIVersionString() + " (" + kEncoderHomePage + ") -->\n";
  svg += Print("<svg width=\"%0.2fcm\" height=\"%0.2fcm\" viewBox=\"0 0 %d %d\" "
               "preserveAspectRatio=\"none\" version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\">\n",
               size, size, n, n);
  svg += "\t<g id=\"QRcode\">\n";
  svg += Print("\t\t<rect x=\"0\" y=\"0\" width=\"%d\" height=\"%d\" ", n, n) + Fill(light);
  svg += "\t\t<g id=\"Pattern\">\n";
  const std::string runFill = Fill(dark);
  for (int y = 0; y < w; ++y) {
    const unsigned char* row = symbol.data + static_cast<std::size_t>(y) * w;
    bool pen = false;
    int x0 = 0;
    for (int x = 0; x < w; ++x) {
      const bool isDark = row[x] & 1;
      if (!pen) {
        x0 = x;
        pen = isDark;
      } else if (!isDark) {
        svg += Print("\t\t\t<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" ",
                     Wrapped(static_cast<long long>(margin) + x0),
                     Wrapped(static_cast<long long>(margin) + y), x - x0) + runFill;
        pen = false;
      }
    }
    if (pen) {
      svg += Print("\t\t\t<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" ",
                   Wrapped(static_cast<long long>(margin) + x0),
                   Wrapped(static_cast<long long>(margin) + y), w - x0) + runFill;
    }
  }
  svg += "\t\t</g>\n\t</g>\n</svg>\n";
  return svg;
}

std::string Contents(const std::string& path) {
  std::string bytes;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
  }
  return bytes;
}

// A module-size text: a number (edge or small), or up to 12 units of anything.
UnicodeString ModuleSizeText(FuzzInput& in) {
  if (in.Byte() < 200) return UTF8ToUnicodeString(std::to_string(EdgyInt(in, -2, 40)));
  UnicodeString text(in.Range(0, 12), u'\0');
  for (char16_t& unit : text) unit = static_cast<char16_t>(in.Byte() < 160 ? u"0123456789 +-$x"[in.Byte() % 15] : in.U32());
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TForm_QR* form = FuzzForm();
  FuzzInput in(data, size);
  const int width = static_cast<int>(in.Range(-3, 177));
  const UnicodeString moduleText = ModuleSizeText(in);
  const int margin = EdgyInt(in, -2, 10);
  const int dpi = (in.Byte() & 1) ? 72 : 96;
  int light[4], dark[4];
  for (int& v : light) v = EdgyInt(in, 0, 255);
  for (int& v : dark) v = EdgyInt(in, 0, 255);
  const std::size_t modules = width > 0 ? static_cast<std::size_t>(width) * width : 0;
  auto bytes = std::make_unique<unsigned char[]>(modules + 1);
  for (std::size_t i = 0; i < modules; ++i) {
    bytes[i] = in.Remaining() > 0 ? in.Rest()[i % in.Remaining()] : 0;
  }
  QRcode symbol{1, width, bytes.get()};

  form->Edit1->SetText(moduleText);
  form->Margen = margin;
  form->Dpi = dpi;
  std::memcpy(form->ColorFondoRGBA, light, sizeof light);
  std::memcpy(form->ColorSimboloRGBA, dark, sizeof dark);
  static const std::string folder = [] {
    std::string dir = ScratchFolder() + "/svg";
    mkdir(dir.c_str(), 0700);
    return dir;
  }();
  const std::string path = folder + "/símbolo.svg";
  const int result = WriteSVG(form, &symbol, path.c_str());

  FUZZ_CHECK(result == 0);
  const int moduleSize = StrToIntDef(moduleText, 3);
  FUZZ_CHECK(form->ModuleSize == moduleSize);
  FUZZ_CHECK(FolderNames(folder) == "símbolo.svg");
  FUZZ_CHECK(Contents(path) == ReferenceSvg(symbol, moduleSize, margin, dpi, light, dark));
  return 0;
}
