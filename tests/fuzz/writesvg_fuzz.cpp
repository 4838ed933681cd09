// WriteSVG on hand-built symbols (widths from -3 to 177, the largest symbol, random module bytes) with any module
// size text, margin and colours, 32-bit extremes included, at 72 or 96 dpi, into a tmpfs
// folder. Settings the picture refuses give one message and no file; any other file must be
// byte for byte what the plain writer gives (symbol/SvgLines.h; the
// target runs under a decimal-comma locale when one is installed), and nothing but the file
// may be left in the folder.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "symbol/SvgLines.h"
#include "symbol/TextConv.h"
#include "symbol/Writesvg.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/Files.h"

namespace {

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
    std::string dir = FuzzFolder() + "/svg";
    mkdir(dir.c_str(), 0700);
    return dir;
  }();
  const std::string path = folder + "/símbolo.svg";
  std::remove(path.c_str());
  TakeBoxes();
  const int result = WriteSVG(form, &symbol, path.c_str());

  FUZZ_CHECK(form->ModuleSize == StrToIntDef(moduleText, 3));
  // Settings the picture refuses end in one message and no file.
  const ShownBoxes shown = TakeBoxes();
  if (result == kSvgRefused) {
    FUZZ_CHECK(shown.count == 1);
    FUZZ_CHECK(FolderNames(folder).empty());
    return 0;
  }
  FUZZ_CHECK(result == 0);
  FUZZ_CHECK(shown.count == 0);
  FUZZ_CHECK(FolderNames(folder) == "símbolo.svg");
  FUZZ_CHECK(Contents(path) == PlainSvg(SettingsOf(*form), symbol));
  return 0;
}
