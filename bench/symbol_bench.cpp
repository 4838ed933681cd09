// The writers against the encoder, for a version 40 symbol at module size 6: WriteBMP should
// take at most a twentieth of QRcode_encodeString, WriteSVG at most a tenth.
#include <benchmark/benchmark.h>
#include <qrencode.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "mainwindow/UPpal.h"
#include "symbol/WriteBMP.h"
#include "symbol/Writesvg.h"

namespace {

const std::string kVersion40Text(2900, 'a');  // byte mode, level L: version 40

QRcode* EncodeVersion40() {
  return QRcode_encodeString(kVersion40Text.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
}

void BM_EncodeVersion40(benchmark::State& state) {
  for (auto _ : state) {
    QRcode* symbol = EncodeVersion40();
    benchmark::DoNotOptimize(symbol);
    QRcode_free(symbol);
  }
}
BENCHMARK(BM_EncodeVersion40)->Unit(benchmark::kMillisecond);

void BM_WriteBMPVersion40(benchmark::State& state) {
  auto* form = new TForm_QR(Application);
  QRcode* symbol = EncodeVersion40();
  form->ModuleSize = 6;
  for (auto _ : state) benchmark::DoNotOptimize(WriteBMP(form, symbol));
  QRcode_free(symbol);
  delete form;
}
BENCHMARK(BM_WriteBMPVersion40)->Unit(benchmark::kMillisecond);

void BM_WriteSVGVersion40(benchmark::State& state) {
  auto* form = new TForm_QR(Application);
  QRcode* symbol = EncodeVersion40();
  const std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                           "/pixmarko-bench.svg";
  for (auto _ : state) benchmark::DoNotOptimize(WriteSVG(form, symbol, path.c_str()));
  QRcode_free(symbol);
  delete form;
}
BENCHMARK(BM_WriteSVGVersion40)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Application->Initialize();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
