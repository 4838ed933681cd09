// "Generar" as the person waits for it: from the click to the picture painted in the window's
// scroll box, on the real main window (offscreen), against a plain Qt floor doing the same
// work: the encoder, a QImage filled module by module and painted in a QScrollArea of the same
// size. Three cases, each at most 1.3 x for version 40 at module sizes 6, 20 and 40 and for
// version 1 at 20 (level "Medio", margin 4):
// - first: the first generation of a window just shown;
// - resize: a generation that changes the picture's size (the one before at another module
//   size);
// - repeat: the same generation again.
#include <benchmark/benchmark.h>
#include <qrencode.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QWindow>
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/Inputs.h"
#include "bench/PairedRun.h"
#include "mainwindow/UPpal.h"
#include "Internal.h"
#include "symbol/Generator.h"

namespace {

constexpr double kTarget = 1.3;

// Lets the event loop paint what is waiting, as the person's screen would.
void Paint() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

void WaitUntilShown(QWidget* window) {
  for (int i = 0; i < 1000; ++i) {
    Paint();
    if (window->windowHandle() != nullptr && window->windowHandle()->isExposed()) return;
  }
}

// The floor: a plain widget that paints its QImage, in a plain scroll area.
class FloorView : public QWidget {
 public:
  QImage image;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.drawImage(event->rect().topLeft(), image, event->rect());
  }
};

class Floor {
 public:
  Floor(int width, int height) : view_(new FloorView) {
    area_.setWidget(view_);
    area_.resize(width, height);
    area_.show();
    WaitUntilShown(&area_);
  }

  void Generate(const bench::Input& input, int moduleSize) {
    QRcode* symbol = bench::Encode(input);
    const int w = symbol->width;
    const int side = (w + 2 * bench::kMargin) * moduleSize;
    QImage image(side, side, QImage::Format_RGB32);
    const QRgb light = 0xFFFFFFFF, dark = 0xFF000000;
    for (int y = 0; y < side; ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      const int r = y / moduleSize - bench::kMargin;
      for (int c = -bench::kMargin; c < w + bench::kMargin; ++c) {
        const bool isDark =
            r >= 0 && r < w && c >= 0 && c < w && (symbol->data[r * w + c] & 1) != 0;
        std::fill_n(line + (c + bench::kMargin) * moduleSize, moduleSize, isDark ? dark : light);
      }
    }
    QRcode_free(symbol);
    view_->image = std::move(image);
    view_->resize(side, side);
    view_->update();
  }

 private:
  QScrollArea area_;
  FloorView* view_;
};

std::unique_ptr<TForm_QR> ShownWindow(const bench::Input& input) {
  auto form = std::make_unique<TForm_QR>(Application);
  form->Show();
  WaitUntilShown(WidgetOf(form.get()));
  form->Memo1->SetText(NarrowToUnicode(input.utf8));
  form->ComboBox1->SetItemIndex(input.levelIndex);
  form->Edit2->SetText(u"4");
  form->Margen = bench::kMargin;
  return form;
}

void SetModuleSize(TForm_QR* form, int moduleSize) {
  form->Edit1->SetText(IntToStr(moduleSize));
  form->ModuleSize = moduleSize;
}

enum class Case { first, resize, repeat };

void BM_Generar(benchmark::State& state, Case which, int version, int moduleSize) {
  const bench::Input input = bench::MediumFilling(version);
  // The module size of the generation before a resize: the next smaller of the usual sizes.
  const int before = moduleSize > 6 ? moduleSize / 2 : 3;
  auto form = ShownWindow(input);
  auto floor = std::make_unique<Floor>(form->ScrollBox1->Width(), form->ScrollBox1->Height());
  SetModuleSize(form.get(), moduleSize);
  GenerateSymbol(form.get());
  if (form->Symbol == nullptr || form->Symbol->version != version) {
    state.SkipWithError("the input does not give the expected version");
    return;
  }
  // Puts both sides where the next timed generation starts from.
  auto prepare = [&] {
    if (which == Case::first) {
      form.reset();
      floor.reset();
      form = ShownWindow(input);
      SetModuleSize(form.get(), moduleSize);
      floor = std::make_unique<Floor>(form->ScrollBox1->Width(), form->ScrollBox1->Height());
    } else if (which == Case::resize) {
      SetModuleSize(form.get(), before);
      GenerateSymbol(form.get());
      floor->Generate(input, before);
      Paint();
      SetModuleSize(form.get(), moduleSize);
    }
  };
  prepare();
  const char* name = which == Case::first ? "first" : which == Case::resize ? "resize" : "repeat";
  bench::Paired(
      state,
      std::string("Generar/") + name + "/v" + std::to_string(version) + "/s" +
          std::to_string(moduleSize),
      kTarget, "encoder, QImage filled, QScrollArea painted",
      [&] {
        floor->Generate(input, moduleSize);
        Paint();
      },
      [&] {
        GenerateSymbol(form.get());
        Paint();
      },
      prepare);
}

void Register() {
  for (Case which : {Case::first, Case::resize, Case::repeat}) {
    for (auto [version, moduleSize] : {std::pair{40, 6}, {40, 20}, {40, 40}, {1, 20}}) {
      const std::string name = std::string("BM_Generar/") +
                               (which == Case::first    ? "first"
                                : which == Case::resize ? "resize"
                                                        : "repeat") +
                               "/v" + std::to_string(version) + "/s" + std::to_string(moduleSize);
      benchmark::RegisterBenchmark(name.c_str(), BM_Generar, which, version, moduleSize)
          ->UseManualTime()
          ->Iterations(moduleSize >= 40 ? 15 : version == 1 ? 200 : 40);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Application->Initialize();
  Application->SetTitle(u"Pixmarko Klemvarto");
  std::setlocale(LC_NUMERIC, "C");
  Register();
  bench::RunAndSummarise(argc, argv);
  return 0;
}
