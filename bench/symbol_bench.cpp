// The writers, each against its own floor (the same job done plainly) and against the encoder
// alone on the same text (QRcode_encodeString, the floor of every generation):
// - WriteBMP: at most 1.0 x one write of the prepared BMP into a buffer of its size; against
//   the encoder for information only (the writer is bound by memory, the encoder by the
//   processor, so that ratio moves with the host's load: 0.035 to 0.09 on this machine);
// - WriteSVG to a file: at most 0.1 x the encoder, and at most 1.0 x a plain run writer (the
//   same bytes made with std::to_chars);
// - the picture save to PNG (TPngImage Assign + SaveToFile), versions 1, 10 and 40 at module
//   sizes 1, 6, 20 and 40, level "Medio", margin 4: at most 1.0 x a plain libpng writer at its
//   default level on the same picture, the file at most 1.05 x the size of the one that
//   `qrencode -t PNG` writes, and no pixel different from the shown picture. zint's and
//   segno's file sizes are reported beside (their masks, and so their symbols, differ).
// The SVG and PNG floors put their files in place as the program's are, through the layer's
// one road for the user's files, so that each pair differs in the writing alone.
// The writers' targets hold for the version 40 text; the other is for information.
// Files go to a fresh folder under /dev/shm (a tmpfs), or under $PIXMARKO_BENCH_DIR.
#include <benchmark/benchmark.h>
#include <png.h>
#include <qrencode.h>

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/Inputs.h"
#include "bench/PairedRun.h"
#include "bench/ScratchFolder.h"
#include "mainwindow/UPpal.h"
#include "mainwindow/WebLinks.h"
#include "BitmapAccess.h"
#include "platform/FileReplace.h"
#include "symbol/Generator.h"
#include "symbol/TextConv.h"
#include "symbol/WriteBMP.h"
#include "symbol/SvgLines.h"
#include "symbol/Writesvg.h"

namespace fs = std::filesystem;

namespace {

fs::path& OutputDir() {
  static fs::path dir;
  return dir;
}

// A real main window with the input in its memo, its level chosen and the module size given;
// shown offscreen where the measurement needs the window on the screen (the writers do not).
TForm_QR* WindowWith(const bench::Input& input, int moduleSize, bool shown) {
  auto* form = new TForm_QR(Application);
  if (shown) {
    form->Show();
    QCoreApplication::processEvents();
  }
  form->Memo1->SetText(NarrowToUnicode(input.utf8));
  form->ComboBox1->SetItemIndex(input.levelIndex);
  form->Edit1->SetText(IntToStr(moduleSize));
  form->ModuleSize = moduleSize;
  form->Edit2->SetText(IntToStr(bench::kMargin));
  form->Margen = bench::kMargin;
  return form;
}

void EncodeAndFree(const bench::Input& input) {
  QRcode* symbol = bench::Encode(input);
  benchmark::DoNotOptimize(symbol);
  QRcode_free(symbol);
}

bool CheckVersion(benchmark::State& state, const bench::Input& input, const QRcode* symbol) {
  if (symbol != nullptr && symbol->version == input.version) return true;
  state.SkipWithError("the input does not give the expected version");
  return false;
}

std::string Measurement(const char* writer, const bench::Input& input, const char* against) {
  return std::string(writer) + "/" + input.name + " vs " + against;
}

// ---- BMP ----

// A writer is timed against its floor or against the encoder: one loop of a benchmark each.
enum class Against { floor, encoder };

void BM_WriteBMP(benchmark::State& state, bench::Input input, Against against, double target) {
  TForm_QR* form = WindowWith(input, bench::kModuleSize, false);
  QRcode* symbol = bench::Encode(input);
  auto subject = [&] { benchmark::DoNotOptimize(WriteBMP(form, symbol)); };
  if (CheckVersion(state, input, symbol) && WriteBMP(form, symbol)) {
    // The floor: the finished BMP written once into memory of its size, already in use.
    const std::vector<std::uint8_t> prepared(form->BmpStream->Memory(),
                                             form->BmpStream->Memory() + form->BmpStream->Size());
    std::vector<std::uint8_t> copy(prepared.size(), 1);
    if (against == Against::floor) {
      bench::Paired(
          state, Measurement("WriteBMP", input, "one write"), target, "memcpy of the prepared BMP",
          [&] {
            std::memcpy(copy.data(), prepared.data(), prepared.size());
            benchmark::DoNotOptimize(copy.data());
          },
          subject);
    } else {
      bench::Paired(state, Measurement("WriteBMP", input, "encoder"), target,
                    "QRcode_encodeString", [&] { EncodeAndFree(input); }, subject);
    }
  }
  QRcode_free(symbol);
  delete form;
}
BENCHMARK_CAPTURE(BM_WriteBMP, ascii2900_floor, bench::Ascii2900(), Against::floor, 1.0)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_WriteBMP, ascii2900_encoder, bench::Ascii2900(), Against::encoder, 0)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_WriteBMP, accented1200_floor, bench::Accented1200(), Against::floor, 0)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_WriteBMP, accented1200_encoder, bench::Accented1200(), Against::encoder, 0)
    ->UseManualTime();

// ---- SVG ----

// The plain run writer: the program's own plain reference (symbol/SvgLines.h), one append after
// another with numbers by std::to_chars; put in place by the layer's one road for the user's
// files, as the program's are, so that the two differ in the writing alone.
void WritePlainSvg(const TForm_QR& form, const QRcode& symbol, const std::string& path) {
  const std::string svg = PlainSvg(form, symbol);
  ReplaceFileContents(path, svg.data(), svg.size());
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each export replaces the file of the one before, as a person's second export does.
void BM_WriteSVG(benchmark::State& state, bench::Input input, Against against, double target) {
  TForm_QR* form = WindowWith(input, bench::kModuleSize, false);
  QRcode* symbol = bench::Encode(input);
  const std::string path = (OutputDir() / (std::string(input.name) + ".svg")).string();
  const std::string plainPath = (OutputDir() / (std::string(input.name) + "-plain.svg")).string();
  auto subject = [&] { benchmark::DoNotOptimize(WriteSVG(form, symbol, path.c_str())); };
  if (CheckVersion(state, input, symbol)) {
    WritePlainSvg(*form, *symbol, plainPath);
    if (WriteSVG(form, symbol, path.c_str()) != 0 || Contents(path) != Contents(plainPath)) {
      state.SkipWithError("WriteSVG failed, or its file is not the plain writer's");
    } else if (against == Against::floor) {
      bench::Paired(
          state, Measurement("WriteSVG", input, "plain run writer"), target,
          "the same file by std::to_chars",
          [&] { WritePlainSvg(*form, *symbol, plainPath); }, subject);
    } else {
      bench::Paired(state, Measurement("WriteSVG", input, "encoder"), target,
                    "QRcode_encodeString", [&] { EncodeAndFree(input); }, subject);
    }
  }
  QRcode_free(symbol);
  delete form;
}
BENCHMARK_CAPTURE(BM_WriteSVG, ascii2900_floor, bench::Ascii2900(), Against::floor, 1.0)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_WriteSVG, ascii2900_encoder, bench::Ascii2900(), Against::encoder, 0.1)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_WriteSVG, accented1200_floor, bench::Accented1200(), Against::floor, 0)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_WriteSVG, accented1200_encoder, bench::Accented1200(), Against::encoder, 0)
    ->UseManualTime();

// ---- PNG ----

void AppendTo(png_structp png, png_bytep data, png_size_t size) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + size);
}
void FlushNothing(png_structp) {}

// The plain libpng writer: every row of the picture packed to one bit a pixel (the first
// pixel's colour light, any other dark) and written at libpng's defaults into memory, then put
// in place by the layer's one road for the user's files, as the program's picture save does,
// so that the two differ in the encoding alone.
void PlainPng(const std::vector<std::uint32_t>& pixels, int width, int height,
              const std::string& path) {
  std::vector<std::uint8_t> bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return;
  }
  png_set_write_fn(png, &bytes, AppendTo, FlushNothing);
  const std::uint32_t light = pixels[0];
  std::uint32_t dark = light;
  for (std::uint32_t pixel : pixels) {
    if (pixel != light) {
      dark = pixel;
      break;
    }
  }
  png_color palette[2] = {
      {static_cast<png_byte>(light >> 16), static_cast<png_byte>(light >> 8),
       static_cast<png_byte>(light)},
      {static_cast<png_byte>(dark >> 16), static_cast<png_byte>(dark >> 8),
       static_cast<png_byte>(dark)}};
  png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 2);
  png_write_info(png, info);
  std::vector<png_byte> line((static_cast<std::size_t>(width) + 7) / 8);
  for (int y = 0; y < height; ++y) {
    std::fill(line.begin(), line.end(), 0);
    const std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      if (row[x] != light) line[x >> 3] |= static_cast<png_byte>(0x80 >> (x & 7));
    }
    png_write_row(png, line.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  ReplaceFileContents(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The size of the file a peer's command writes, or -1.
long PeerFileSize(const std::string& command, const fs::path& file) {
  fs::remove(file);
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0 || !fs::exists(file)) return -1;
  return static_cast<long>(fs::file_size(file));
}

// Pixels of the file that differ from the picture's.
long DifferingPixels(const std::string& path, const TBitmap* picture) {
  QImage image(QString::fromStdString(path));
  if (image.width() != picture->Width() || image.height() != picture->Height()) return -1;
  image = image.convertToFormat(QImage::Format_RGB32);
  long differing = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    const std::uint32_t* row = BitmapAccess::Row(*picture, y);
    for (int x = 0; x < image.width(); ++x) differing += (line[x] | 0xFF000000u) != row[x];
  }
  return differing;
}

void BM_SavePng(benchmark::State& state, int version, int moduleSize) {
  const bench::Input input = bench::MediumFilling(version);
  TForm_QR* form = WindowWith(input, moduleSize, true);
  GenerateSymbol(form);
  QCoreApplication::processEvents();  // painted, as the person sees it before saving
  const std::string name = std::string(input.name) + "-s" + std::to_string(moduleSize);
  const fs::path file = OutputDir() / (name + ".png");
  const UnicodeString path = NarrowToUnicode(file.string());
  const std::string plainPath = (OutputDir() / (name + "-plain.png")).string();
  TBitmap* picture = form->Image1->Picture()->Bitmap();
  if (CheckVersion(state, input, form->Symbol)) {
    // The plain writer gets the picture as a plain array of its pixels.
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(picture->Width()) * picture->Height());
    for (int y = 0; y < picture->Height(); ++y) {
      pixels.insert(pixels.end(), BitmapAccess::Row(*picture, y),
                    BitmapAccess::Row(*picture, y) + picture->Width());
    }
    const std::string measurement = "SavePng/" + name;
    bench::Paired(
        state, measurement + " vs libpng", 1.0, "plain libpng writer, default level",
        [&] { PlainPng(pixels, picture->Width(), picture->Height(), plainPath); },
        [&] {
          TPngImage png;
          png.Assign(picture);
          png.SaveToFile(path);
        });
    const long ours = static_cast<long>(fs::file_size(file));
    const fs::path text = OutputDir() / (name + ".txt");
    std::ofstream(text, std::ios::binary) << input.utf8;
    const std::string s = std::to_string(moduleSize);
    const long qrencode = PeerFileSize(
        "qrencode -t PNG -s " + s + " -m 4 -l M -r '" + text.string() + "' -o '" +
            (OutputDir() / "q.png").string() + "'",
        OutputDir() / "q.png");
    // zint's scale is half a module's pixels in its raster output.
    const long zint = PeerFileSize(
        "zint --barcode=58 --secure=2 --scale=" + std::to_string(moduleSize / 2.0) +
            " --quietzones -i '" + text.string() + "' -o '" + (OutputDir() / "z.png").string() +
            "'",
        OutputDir() / "z.png");
    const long segno = PeerFileSize(
        "/usr/bin/python3 -m segno.cli --error=m --no-error-boost --scale " + s +
            " --border 4 --output '" + (OutputDir() / "s.png").string() + "' \"$(cat '" +
            text.string() + "')\"",
        OutputDir() / "s.png");
    state.counters["png_bytes"] = static_cast<double>(ours);
    state.counters["qrencode_bytes"] = static_cast<double>(qrencode);
    state.counters["zint_bytes"] = static_cast<double>(zint);
    state.counters["segno_bytes"] = static_cast<double>(segno);
    char peers[96];
    std::snprintf(peers, sizeof peers, "qrencode -t PNG (%ld B; zint %ld B, segno %ld B)",
                  qrencode, zint, segno);
    bench::Record(measurement + " size vs qrencode", qrencode > 0 ? double(ours) / qrencode : 99,
                  1.05, peers);
    const long differing = DifferingPixels(UnicodeToSystemNarrow(path), picture);
    bench::Record(measurement + " pixels differing", differing < 0 ? 99 : differing, 0.5,
                  "the shown picture");
  }
  delete form;
}

void RegisterPng() {
  for (int version : {1, 10, 40}) {
    for (int moduleSize : {1, 6, 20, 40}) {
      const std::string name = "BM_SavePng/v" + std::to_string(version) + "/s" +
                               std::to_string(moduleSize);
      const int pixels = (version * 4 + 17 + 8) * moduleSize;
      benchmark::RegisterBenchmark(name.c_str(), BM_SavePng, version, moduleSize)
          ->UseManualTime()
          ->Iterations(pixels > 4000 ? 10 : pixels > 1000 ? 30 : pixels > 200 ? 100 : 1000);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::string dir = bench::MakeScratchFolder();
  if (dir.empty()) return 1;
  OutputDir() = dir;
  Application->Initialize();
  Application->SetTitle(u"Pixmarko Klemvarto");
  std::setlocale(LC_NUMERIC, "C");  // the figures printed with a point, as the program's own files
  QImageReader::setAllocationLimit(0);  // the largest PNG is beyond Qt's default guard
  RegisterPng();
  bench::RunAndSummarise(argc, argv);
  fs::remove_all(dir);
  return 0;
}
