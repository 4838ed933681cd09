// The symbol's road from the window to a file, each step against the encoder alone on the
// same text (QRcode_encodeString, the floor of every generation):
// - GenerateSymbol on the real main window (offscreen, memo filled): at most 1.25 x;
// - WriteBMP: at most 0.05 x; WriteSVG to a file: at most 0.1 x;
// - the picture save to PNG (TPngImage Assign + SaveToFile): at most 1.5 x, and the file at
//   most 1.2 x the size of the PNG that `qrencode -t PNG -s 6 -m 4 -l L` writes, with the
//   picture's colours exact.
// Targets hold for the version 40 symbol; the other inputs are reported for information.
// Files go to a fresh folder under /dev/shm (a tmpfs), or under $PIXMARKO_BENCH_DIR.
#include <benchmark/benchmark.h>
#include <qrencode.h>

#include <QCoreApplication>
#include <QImage>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/Inputs.h"
#include "bench/PairedRun.h"
#include "bench/ScratchFolder.h"
#include "mainwindow/UPpal.h"
#include "symbol/Generator.h"
#include "symbol/WriteBMP.h"
#include "symbol/Writesvg.h"

namespace fs = std::filesystem;

namespace {

fs::path& OutputDir() {
  static fs::path dir;
  return dir;
}

// A real main window with the input in its memo and its level chosen; shown offscreen where
// the measurement needs the window on the screen (the writers do not).
TForm_QR* WindowWith(const bench::Input& input, bool shown = true) {
  auto* form = new TForm_QR(Application);
  if (shown) {
    form->Show();
    QCoreApplication::processEvents();
  }
  form->Memo1->SetText(NarrowToUnicode(input.utf8));
  form->ComboBox1->SetItemIndex(input.levelIndex);
  form->Edit1->SetText(u"6");
  form->ModuleSize = bench::kModuleSize;
  form->Edit2->SetText(u"4");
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

void BM_GenerateSymbol(benchmark::State& state, bench::Input input, double target) {
  TForm_QR* form = WindowWith(input);
  GenerateSymbol(form);
  if (CheckVersion(state, input, form->Symbol)) {
    bench::Paired(
        state, std::string("GenerateSymbol/") + input.name, target, "QRcode_encodeString",
        [&] { EncodeAndFree(input); }, [&] { GenerateSymbol(form); },
        // The person sees the picture painted after each generation.
        [] { QCoreApplication::processEvents(); });
  }
  delete form;
}
BENCHMARK_CAPTURE(BM_GenerateSymbol, hello, bench::Hello(), 0)->UseManualTime();
BENCHMARK_CAPTURE(BM_GenerateSymbol, ascii2900, bench::Ascii2900(), 1.25)->UseManualTime();
BENCHMARK_CAPTURE(BM_GenerateSymbol, accented1200, bench::Accented1200(), 0)->UseManualTime();

void BM_WriteBMP(benchmark::State& state, bench::Input input, double target) {
  TForm_QR* form = WindowWith(input, false);
  QRcode* symbol = bench::Encode(input);
  if (CheckVersion(state, input, symbol)) {
    bench::Paired(
        state, std::string("WriteBMP/") + input.name, target, "QRcode_encodeString",
        [&] { EncodeAndFree(input); }, [&] { benchmark::DoNotOptimize(WriteBMP(form, symbol)); });
  }
  QRcode_free(symbol);
  delete form;
}
BENCHMARK_CAPTURE(BM_WriteBMP, ascii2900, bench::Ascii2900(), 0.05)->UseManualTime();
BENCHMARK_CAPTURE(BM_WriteBMP, accented1200, bench::Accented1200(), 0)->UseManualTime();

// Each export replaces the file of the one before, as a person's second export does.
void BM_WriteSVG(benchmark::State& state, bench::Input input, double target) {
  TForm_QR* form = WindowWith(input, false);
  QRcode* symbol = bench::Encode(input);
  const std::string path = (OutputDir() / (std::string(input.name) + ".svg")).string();
  if (CheckVersion(state, input, symbol)) {
    if (WriteSVG(form, symbol, path.c_str()) != 0) state.SkipWithError("WriteSVG failed");
    bench::Paired(
        state, std::string("WriteSVG/") + input.name, target, "QRcode_encodeString",
        [&] { EncodeAndFree(input); },
        [&] { benchmark::DoNotOptimize(WriteSVG(form, symbol, path.c_str())); });
  }
  QRcode_free(symbol);
  delete form;
}
BENCHMARK_CAPTURE(BM_WriteSVG, ascii2900, bench::Ascii2900(), 0.1)->UseManualTime();
BENCHMARK_CAPTURE(BM_WriteSVG, accented1200, bench::Accented1200(), 0)->UseManualTime();

// The size of the PNG that qrencode's own tool writes for the text at the input's level.
long PeerPngSize(const bench::Input& input) {
  const fs::path text = OutputDir() / (std::string(input.name) + ".txt");
  const fs::path png = OutputDir() / (std::string(input.name) + "-qrencode.png");
  std::ofstream(text, std::ios::binary) << input.utf8;
  const char* level = "LMQH" + input.levelIndex;
  const std::string command = "qrencode -t PNG -s 6 -m 4 -l " + std::string(level, 1) + " -r '" +
                              text.string() + "' -o '" + png.string() + "'";
  if (std::system(command.c_str()) != 0 || !fs::exists(png)) return -1;
  return static_cast<long>(fs::file_size(png));
}

// True when the PNG file holds exactly the picture's pixels.
bool SameColours(const std::string& path, const TBitmap* picture) {
  QImage image(QString::fromStdString(path));
  if (image.width() != picture->Width() || image.height() != picture->Height()) return false;
  image = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if ((line[x] | 0xFF000000u) != (picture->Bits()[y * picture->Width() + x] | 0xFF000000u)) {
        return false;
      }
    }
  }
  return true;
}

void BM_SavePng(benchmark::State& state, bench::Input input, double target) {
  TForm_QR* form = WindowWith(input);
  GenerateSymbol(form);
  const UnicodeString path =
      NarrowToUnicode((OutputDir() / (std::string(input.name) + ".png")).string());
  TBitmap* picture = form->Image1->Picture()->Bitmap();
  auto save = [&] {
    TPngImage png;
    png.Assign(picture);
    png.SaveToFile(path);
  };
  if (CheckVersion(state, input, form->Symbol)) {
    bench::Paired(
        state, std::string("SavePng/") + input.name, target, "QRcode_encodeString",
        [&] { EncodeAndFree(input); }, save);
    const std::string file = UnicodeToSystemNarrow(path);
    const long ours = static_cast<long>(fs::file_size(file));
    const long peer = PeerPngSize(input);
    state.counters["png_bytes"] = static_cast<double>(ours);
    state.counters["qrencode_png_bytes"] = static_cast<double>(peer);
    const bool exact = SameColours(file, picture);
    state.counters["colours_exact"] = exact ? 1 : 0;
    if (peer > 0) {
      bench::Record(std::string("SavePng/") + input.name + " file size", double(ours) / peer,
                    target > 0 ? 1.2 : 0, "qrencode -t PNG -s 6 -m 4 file size");
    }
    bench::Record(std::string("SavePng/") + input.name + " colours differ", exact ? 0 : 1,
                  target > 0 ? 0.5 : 0, "pixels of the shown picture");
  }
  delete form;
}
BENCHMARK_CAPTURE(BM_SavePng, ascii2900, bench::Ascii2900(), 1.5)->UseManualTime();
BENCHMARK_CAPTURE(BM_SavePng, accented1200, bench::Accented1200(), 0)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::string dir = bench::MakeScratchFolder();
  if (dir.empty()) return 1;
  OutputDir() = dir;
  Application->Initialize();
  Application->SetTitle(u"Pixmarko Klemvarto");
  std::setlocale(LC_NUMERIC, "C");  // the figures printed with a point, as the program's own files
  bench::RunAndSummarise(argc, argv);
  fs::remove_all(dir);
  return 0;
}
