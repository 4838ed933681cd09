// The SVG export: whole files, printed size, runs, colours, locale, failures and the fast path
// against the plain writer.
#include <gtest/gtest.h>
#include <qrencode.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "symbol/SvgLines.h"
#include "symbol/SvgLinesFast.h"
#include "symbol/Writesvg.h"
#include "tests/support/Files.h"
#include "tests/support/GoldenFile.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TableRows.h"
#include "tests/symbol/SymbolTestSupport.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class WriteSVGTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Puts 6 in the module box, so each test starts with module size 6 unless it sets the box
    // itself.
    form->Edit1->SetText(u"6");
  }

  // Writes the symbol and returns the file's text; fails the test when the writer fails.
  std::string Write(const HandSymbol& symbol) {
    // Uses EXPECT rather than ASSERT so the file is still read back and compared even when the
    // writer reports a failure.
    const fs::path path = scratch / "symbol.svg";
    EXPECT_EQ(WriteSVG(form, &symbol.code, path.c_str()), 0);
    return Contents(path);
  }

  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    // Directory order is unspecified, so callers compare only against a single entry or an empty
    // folder.
    for (const auto& entry : fs::directory_iterator(scratch)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
};

// A 5x5 symbol with '#' as dark; with margin 4 it spans 13 units, and its dark modules sit at
// offsets 4 to 8.
const HandSymbol kSmall({
    "##.##",
    ".....",
    "#####",
    ".#.#.",
    "#...#",
});

std::string ExpectedSmall() {
  // With module size 6 at 96 dpi, 13 units come to 78 px, which is 0.8125 in or 2.06375 cm,
  // printed as 2.06cm. Each dark run in a row becomes one rect of height 1: row 0 "##.##" gives
  // x=4 and x=7, each of width 2.
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
         "<!-- QR Code - Klemvarto (www.klemvarto.com) - Creado con qrencode " +
         QRcode_APIVersionString() + " (https://fukuchi.org/works/qrencode/) -->\n" +
         "<svg width=\"2.06cm\" height=\"2.06cm\" viewBox=\"0 0 13 13\" "
         "preserveAspectRatio=\"none\" version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\">\n"
         "\t<g id=\"QRcode\">\n"
         "\t\t<rect x=\"0\" y=\"0\" width=\"13\" height=\"13\" fill=\"#ffffff\" />\n"
         "\t\t<g id=\"Pattern\">\n"
         "\t\t\t<rect x=\"4\" y=\"4\" width=\"2\" height=\"1\" fill=\"#000000\" />\n"
         "\t\t\t<rect x=\"7\" y=\"4\" width=\"2\" height=\"1\" fill=\"#000000\" />\n"
         "\t\t\t<rect x=\"4\" y=\"6\" width=\"5\" height=\"1\" fill=\"#000000\" />\n"
         "\t\t\t<rect x=\"5\" y=\"7\" width=\"1\" height=\"1\" fill=\"#000000\" />\n"
         "\t\t\t<rect x=\"7\" y=\"7\" width=\"1\" height=\"1\" fill=\"#000000\" />\n"
         "\t\t\t<rect x=\"4\" y=\"8\" width=\"1\" height=\"1\" fill=\"#000000\" />\n"
         "\t\t\t<rect x=\"8\" y=\"8\" width=\"1\" height=\"1\" fill=\"#000000\" />\n"
         "\t\t</g>\n"
         "\t</g>\n"
         "</svg>\n";
}

TEST_F(WriteSVGTest, WholeFileOfASmallSymbol) {
  // Defaults of the window: margin 4, 96 dpi, black on white, both opaque.
  EXPECT_EQ(Write(kSmall), ExpectedSmall());
  // The box value is kept on the form after writing.
  EXPECT_EQ(form->ModuleSize, 6);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"symbol.svg"});
}

// Named cases whose files are kept under tests/data/svg (PIXMARKO_REGENERATE_GOLDEN=1 writes
// them afresh); run one alone with --gtest_filter='*Golden*/<name>'.
struct SvgCase {
  const char* name;
  int margin, dpi;
  const char16_t* moduleBox;
  int symbolColor[4], backgroundColor[4];
  // Symbol and background colours are RGBA, each channel from 0 to 255.
  const char* text;  // encoded at level M; nullptr: the small hand-made symbol
};

const SvgCase kSvgCases[] = {
    {"small_defaults", 4, 96, u"6", {0, 0, 0, 255}, {255, 255, 255, 255}, nullptr},
    {"small_translucent_72dpi", 1, 72, u"3", {0x12, 0xAB, 0x0F, 128}, {255, 0, 128, 0}, nullptr},
    {"hello_margin0", 0, 96, u"", {0, 0, 0, 255}, {255, 255, 255, 255}, "HELLO"},
};

// A row prints as its name, so that the test's name stays readable and the same in every build.
void PrintTo(const SvgCase& row, std::ostream* out) { *out << row.name; }

// The parameter supplies the form settings for one golden file.
class WriteSVGGolden : public WriteSVGTest, public testing::WithParamInterface<SvgCase> {};

TEST_P(WriteSVGGolden, FileMatchesTheGoldenFile) {
  const SvgCase& row = GetParam();
  form->Margen = row.margin;
  form->Dpi = row.dpi;
  form->Edit1->SetText(row.moduleBox);
  std::copy(row.symbolColor, row.symbolColor + 4, form->ColorSimboloRGBA);
  std::copy(row.backgroundColor, row.backgroundColor + 4, form->ColorFondoRGBA);
  // Version 0 lets the library choose the smallest version; the text is encoded as 8-bit data,
  // case-sensitive.
  QRcode* encoded =
      row.text ? QRcode_encodeString(row.text, 0, QR_ECLEVEL_M, QR_MODE_8, 1) : nullptr;
  // Rows without text fall back to the hand-made symbol. The HELLO row leaves the module box
  // empty, which gives module size 3.
  const QRcode& code = encoded ? *encoded : kSmall.code;
  const fs::path path = scratch / "symbol.svg";
  ASSERT_EQ(WriteSVG(form, &code, path.c_str()), 0);
  ExpectGolden(std::string("svg/") + row.name + ".svg", Contents(path));
  QRcode_free(encoded);
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteSVGGolden, testing::ValuesIn(kSvgCases),
                         [](const testing::TestParamInfo<SvgCase>& info) {
                           // Gives each instance the row's name, so filters and golden paths share
                           // one spelling.
                           return std::string(info.param.name);
                         });

TEST_F(WriteSVGTest, PhysicalSizeUsesTheFloatScale) {
  const struct {
    int width, margin;
    const char16_t* moduleBox;
    int dpi;
    const char* root;  // the start of the root element
  } rows[] = {
      {21, 4, u"6", 96, "<svg width=\"4.60cm\" height=\"4.60cm\" viewBox=\"0 0 29 29\""},
      // A double-precision scale would give 6.98.
      {25, 4, u"6", 72, "<svg width=\"6.99cm\" height=\"6.99cm\" viewBox=\"0 0 33 33\""},
      {21, 4, u"3", 72, "<svg width=\"3.07cm\" height=\"3.07cm\" viewBox=\"0 0 29 29\""},
      {21, 0, u"6", 96, "<svg width=\"3.33cm\" height=\"3.33cm\" viewBox=\"0 0 21 21\""},
      // Not a whole number: module size 3.
      {21, 4, u"", 96, "<svg width=\"2.30cm\" height=\"2.30cm\" viewBox=\"0 0 29 29\""},
  };
  ForEachRow(rows, [&](const auto& row) {
    SCOPED_TRACE(row.root);
    HandSymbol symbol = HandSymbol::Light(row.width);
    form->Margen = row.margin;
    form->Dpi = row.dpi;
    form->Edit1->SetText(row.moduleBox);
    const std::vector<std::string> lines = Lines(Write(symbol));
    ASSERT_GE(lines.size(), 3u);
    // rfind at position 0 checks that the root line starts with the expected prefix; the rest of
    // the root element is not compared.
    EXPECT_EQ(lines[2].rfind(row.root, 0), 0u) << lines[2];
  });
  // The last row's empty box left 3 in ModuleSize.
  EXPECT_EQ(form->ModuleSize, 3);  // stays for later generations
}

TEST_F(WriteSVGTest, RunsWithMarginZero) {
  HandSymbol symbol({
      "####",
      "....",
      "#..#",
      ".###",
  });
  form->Margen = 0;
  const std::vector<std::string> lines = Lines(Write(symbol));
  // Drops the six header lines and the three closing lines, keeping only the run rects.
  const std::vector<std::string> runs(lines.begin() + 6, lines.end() - 3);
  EXPECT_EQ(runs, (std::vector<std::string>{
                      "\t\t\t<rect x=\"0\" y=\"0\" width=\"4\" height=\"1\" fill=\"#000000\" />",
                      "\t\t\t<rect x=\"0\" y=\"2\" width=\"1\" height=\"1\" fill=\"#000000\" />",
                      "\t\t\t<rect x=\"3\" y=\"2\" width=\"1\" height=\"1\" fill=\"#000000\" />",
                      "\t\t\t<rect x=\"1\" y=\"3\" width=\"3\" height=\"1\" fill=\"#000000\" />",
                  }));
  // With margin 0 the background covers exactly the 4x4 modules.
  EXPECT_EQ(lines[4], "\t\t<rect x=\"0\" y=\"0\" width=\"4\" height=\"4\" fill=\"#ffffff\" />");
}

TEST(WriteSVGBytes, TheFastPathGivesThePlainWritersBytes) {
  // Widths around the fast path's 64-module words, runs that cross them, rows dark to their
  // end, and module bytes with other bits set; then a real version 40 symbol.
  std::vector<std::unique_ptr<HandSymbol>> symbols;
  // Widths 63, 64, 65, 128, 129 and 200 put rows just below, at and above multiples of 64. The y%5
  // rule makes rows 0, 5, 10 and so on fully dark, so their runs reach the row's end.
  for (int width : {1, 63, 64, 65, 128, 129, 200}) {
    std::vector<unsigned char> raw;
    for (int i = 0; i < width * width; ++i) {
      const int x = i % width, y = i / width;
      const bool dark = y % 5 == 0 || (x * x + y) % 7 < 3;
      // Bit 0 marks a dark module, and bits 6 and 7 carry noise that both writers must ignore.
      raw.push_back(static_cast<unsigned char>((dark ? 0x01 : 0x00) | ((x + y) % 4 << 6)));
    }
    symbols.push_back(std::make_unique<HandSymbol>(width, raw));
  }
  // 2900 bytes in 8-bit mode at level L fit only a version 40 symbol, which is 177 modules wide.
  QRcode* version40 = QRcode_encodeString(std::string(2900, 'a').c_str(), 0, QR_ECLEVEL_L,
                                          QR_MODE_8, 1);
  ASSERT_NE(version40, nullptr);
  std::vector<const QRcode*> codes{version40};
  for (const auto& symbol : symbols) codes.push_back(&symbol->code);

  // Symbol alpha 128 makes every run line carry fill-opacity, so that formatting path is compared
  // as well.
  SymbolSettings settings{.moduleSize = 6,
                          .margin = 0,
                          .dpi = 96,
                          .symbolColor = {0, 0, 0, 128},
                          .backgroundColor = {255, 255, 255, 255}};
  // Covers a large margin and a negative one besides the usual values.
  for (int margin : {4, 0, 1000, -7}) {
    settings.margin = margin;
    for (const QRcode* code : codes) {
      SCOPED_TRACE(testing::Message() << code->width << " modules, margin " << margin);
      const SvgBytes fast = FastSvg(settings, *code);
      const std::string plain = PlainSvg(settings, *code);
      // ASSERT stops at the first mismatch, so the trace names the width and margin that differ.
      ASSERT_EQ(std::string(fast.data.get(), fast.size), plain);
      EXPECT_NE(plain.find("height=\"1\""), std::string::npos);  // run lines were compared
    }
  }
  QRcode_free(version40);
}

TEST_F(WriteSVGTest, ColoursAndOpacity) {
  // A 2x2 symbol with margin 1 is 4 units wide, and its single dark module is at (1,1). The file
  // is then ten lines: six header lines, one run and three closing lines.
  HandSymbol symbol({"#.", ".."});
  form->Margen = 1;
  const struct {
    int symbolColor[4];
    int backgroundColor[4];
    const char* background;
    const char* run;
  } rows[] = {
      {{0x12, 0xAB, 0x0F, 255},
       {255, 0, 128, 255},
       "\t\t<rect x=\"0\" y=\"0\" width=\"4\" height=\"4\" fill=\"#ff0080\" />",
       "\t\t\t<rect x=\"1\" y=\"1\" width=\"1\" height=\"1\" fill=\"#12ab0f\" />"},
      {{0, 0, 0, 128},
       {255, 255, 255, 255},
       "\t\t<rect x=\"0\" y=\"0\" width=\"4\" height=\"4\" fill=\"#ffffff\" />",
       "\t\t\t<rect x=\"1\" y=\"1\" width=\"1\" height=\"1\" fill=\"#000000\" "
       "fill-opacity=\"0.501961\" />"},
      {{0, 0, 0, 255},
       {255, 255, 255, 0},
       "\t\t<rect x=\"0\" y=\"0\" width=\"4\" height=\"4\" fill=\"#ffffff\" "
       "fill-opacity=\"0.000000\" />",
       "\t\t\t<rect x=\"1\" y=\"1\" width=\"1\" height=\"1\" fill=\"#000000\" />"},
  };
  ForEachRow(rows, [&](const auto& row) {
    SCOPED_TRACE(row.run);
    std::copy(row.symbolColor, row.symbolColor + 4, form->ColorSimboloRGBA);
    std::copy(row.backgroundColor, row.backgroundColor + 4, form->ColorFondoRGBA);
    const std::vector<std::string> lines = Lines(Write(symbol));
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[4], row.background);
    EXPECT_EQ(lines[6], row.run);
  });
}

TEST_F(WriteSVGTest, SameBytesUnderASpanishLocale) {
  // Copies the locale name, because the pointer setlocale returns may be overwritten by the next
  // call.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "es_ES.UTF-8") == nullptr) GTEST_SKIP() << "no es_ES.UTF-8 locale";
  char probe[16];
  // Formats a number under the new locale to confirm that it really uses a comma as the decimal
  // separator.
  std::snprintf(probe, sizeof probe, "%.2f", 4.5);
  const std::string spanishProbe = probe;
  form->ColorSimboloRGBA[3] = 128;
  const std::string text = Write(kSmall);
  // Restores the locale before any check, so later code and tests run under the old one.
  std::setlocale(LC_ALL, saved.c_str());

  EXPECT_EQ(spanishProbe, "4,50");  // the locale really was in effect
  EXPECT_NE(text.find("width=\"2.06cm\""), std::string::npos);
  EXPECT_NE(text.find("fill-opacity=\"0.501961\""), std::string::npos);
  // No comma anywhere shows that both the size and the opacity ignored the locale.
  EXPECT_EQ(text.find(','), std::string::npos);
}

TEST_F(WriteSVGTest, NullSymbolDoesNothing) {
  // The empty box would set ModuleSize to 3, so keeping 9 shows the null check comes before the
  // box is read.
  form->ModuleSize = 9;
  form->Edit1->SetText(u"");
  EXPECT_EQ(WriteSVG(form, nullptr, (scratch / "symbol.svg").c_str()), -1);
  EXPECT_EQ(form->ModuleSize, 9);
  EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(WriteSVGTest, UnwritablePathsLeaveNothingBehind) {
  fs::create_directory(scratch / "a folder");
  // One parent folder is missing, and the other path names a folder, so opening fails in both
  // cases.
  const fs::path paths[] = {scratch / "missing" / "symbol.svg", scratch / "a folder"};
  for (const fs::path& path : paths) {
    SCOPED_TRACE(path.string());
    form->ModuleSize = 9;
    EXPECT_EQ(WriteSVG(form, &kSmall.code, path.c_str()), -1);
    // The box still says 6 from SetUp, so 9 being overwritten shows the box was read before the
    // open failed.
    EXPECT_EQ(form->ModuleSize, 6);  // read from the box before the file is opened
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"a folder"});
    EXPECT_TRUE(fs::is_empty(scratch / "a folder"));
  }
  // A failed write shows no message boxes through the prompter.
  EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(WriteSVGTest, ReplacesAnExistingFileAndTakesUtf8Names) {
  // Uses the UTF-8 bytes of í in the name to check that the path reaches the file system
  // unchanged.
  const fs::path path = scratch / "s\xC3\xADmbolo.svg";
  // A longer old file checks that the new write truncates rather than overwrites in place.
  std::ofstream(path) << "an older, much longer file that must be replaced entirely";
  EXPECT_EQ(WriteSVG(form, &kSmall.code, path.c_str()), 0);
  EXPECT_EQ(Contents(path), ExpectedSmall());
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"s\xC3\xADmbolo.svg"});
}

}  // namespace
