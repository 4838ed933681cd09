// Start-up, measured as whole processes of this program in turn (the same binary, so loading
// costs the same): the main window constructed and shown (offscreen), against a bare Qt window
// with as many widgets of the same kinds, at most 2 x. Each child leaves as soon as its window
// is shown, without tearing anything down.
// With --write-inputs DIR it writes the benchmarks' texts as DIR/<name>.txt; with
// --export=png|svg LEVEL TEXTFILE OUT it is the whole program's road as one process instead (for
// comparisons with other tools as whole processes): see bench/README.md.
// Also the peak memory (the largest resident size) of a process that shows a version 40 symbol
// and lists 100,000 data sets in the browse dialog, reported beside the bare window's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/DataSets.h"
#include "bench/Inputs.h"
#include "bench/PairedRun.h"
#include "bench/ScratchFolder.h"
#include "datasets/CargaDatosSQLite.h"
#include "datasets/SQLiteDB.h"
#include "mainwindow/UPpal.h"
#include "Internal.h"
#include "symbol/Generator.h"
#include "symbol/TextConv.h"
#include "symbol/Writesvg.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Runs until the window is on the (offscreen) screen.
void WaitUntilShown(QWidget* window) {
  for (int i = 0; i < 1000; ++i) {
    QCoreApplication::processEvents();
    if (window->isVisible() && window->windowHandle() != nullptr &&
        window->windowHandle()->isExposed()) {
      return;
    }
  }
}

// How many widgets of each kind the main window has, by class name.
std::map<std::string, int> WidgetKinds(QWidget* window) {
  std::map<std::string, int> kinds;
  for (QWidget* widget : window->findChildren<QWidget*>())
    ++kinds[widget->metaObject()->className()];
  return kinds;
}

int ChildProgram(int argc, char** argv) {
  Application->Initialize();
  Application->SetTitle(u"Pixmarko Klemvarto");
  Application->CreateForm(Form_QR);
  Form_QR->Show();
  WaitUntilShown(WidgetOf(Form_QR));
  (void)argc;
  (void)argv;
  std::fflush(stdout);
  _exit(0);
}

// The bare window: the main window's own kinds of widget, as many of each, from plain Qt.
int ChildBare(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Klemvarto - Pixmarko (Quick Response Code)");
  QMenuBar* menu = window.menuBar();
  for (const char* name : {"Archivo", "Edición", "Base de datos", "Ayuda"}) {
    QMenu* sub = menu->addMenu(name);
    for (int i = 0; i < 5; ++i) sub->addAction("Elemento");
  }
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  // The main window's counts (from its own widget tree, counted when it is built).
  const std::vector<std::pair<const char*, int>> kinds = {
      {"QLabel", 19},        {"QLineEdit", 12},  {"QGroupBox", 2}, {"QComboBox", 1},
      {"QPlainTextEdit", 1}, {"QPushButton", 1}, {"QFrame", 7},    {"QScrollArea", 1}};
  for (int t = 0; t < 2; ++t) {
    auto* tabs = new QTabWidget;
    for (int i = 0; i < 2; ++i) tabs->addTab(new QWidget, "Página");
    layout->addWidget(tabs);
  }
  for (const auto& [kind, count] : kinds) {
    for (int i = 0; i < count; ++i) {
      QWidget* w = nullptr;
      const std::string k = kind;
      if (k == "QLabel")
        w = new QLabel("Etiqueta");
      else if (k == "QLineEdit")
        w = new QLineEdit;
      else if (k == "QGroupBox")
        w = new QGroupBox("Grupo");
      else if (k == "QComboBox") {
        auto* combo = new QComboBox;
        combo->addItems({"Bajo", "Medio", "Alto", "Mejor"});
        w = combo;
      } else if (k == "QPlainTextEdit")
        w = new QPlainTextEdit;
      else if (k == "QPushButton")
        w = new QPushButton("Generar");
      else if (k == "QFrame")
        w = new QFrame;
      else if (k == "QScrollArea") {
        auto* area = new QScrollArea;
        area->setWidget(new QWidget);
        w = area;
      }
      if (w != nullptr) layout->addWidget(w);
    }
  }
  window.setCentralWidget(central);
  window.resize(794, 495);
  window.show();
  WaitUntilShown(&window);
  std::fflush(stdout);
  _exit(0);
}

// Prints the main window's widget kinds (to keep the bare window's counts honest).
int ChildCount() {
  Application->Initialize();
  auto* form = new TForm_QR(Application);
  for (const auto& [kind, count] : WidgetKinds(WidgetOf(form))) {
    std::printf("%s %d\n", kind.c_str(), count);
  }
  std::fflush(stdout);
  _exit(0);
}

// A version 40 symbol shown and 100,000 data sets listed; then reports nothing (the parent
// reads the peak from the system's accounting).
int ChildPeak() {
  Application->Initialize();
  Application->SetTitle(u"Pixmarko Klemvarto");
  Application->CreateForm(Form_QR);
  Form_QR->Show();
  WaitUntilShown(WidgetOf(Form_QR));
  const bench::Input input = bench::Ascii2900();
  Form_QR->Memo1->SetText(NarrowToUnicode(input.utf8));
  Form_QR->ComboBox1->SetItemIndex(input.levelIndex);
  GenerateSymbol(Form_QR);
  QCoreApplication::processEvents();
  auto* dialog = new TFLeerSQLite(Form_QR);
  dialog->Show();
  WaitUntilShown(WidgetOf(dialog));
  std::printf("rows %zu version %d\n", dialog->Registros.size(), Form_QR->Symbol->version);
  std::fflush(stdout);
  _exit(0);
}

// The whole program's road as one process, for the comparison with other tools: the text of a
// file at a level (0 "Bajo" to 3 "Mejor"), generated on the shown window and saved as PNG (the
// picture) or SVG.
int ChildExport(const char* kind, int level, const char* textFile, const char* out) {
  std::string text;
  if (std::FILE* file = std::fopen(textFile, "rb")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
  }
  Application->Initialize();
  Application->SetTitle(u"Pixmarko Klemvarto");
  Application->CreateForm(Form_QR);
  Form_QR->Show();
  Form_QR->Memo1->SetText(NarrowToUnicode(text));
  Form_QR->ComboBox1->SetItemIndex(level);
  GenerateSymbol(Form_QR);
  int result = 1;
  if (std::strcmp(kind, "png") == 0) {
    TPngImage png;
    png.Assign(Form_QR->Image1->Picture()->Bitmap());
    png.SaveToFile(NarrowToUnicode(out));
    result = 0;
  } else {
    result = WriteSVG(Form_QR, Form_QR->Symbol, out) == 0 ? 0 : 1;
  }
  std::fflush(stdout);
  _exit(result);
}

struct Finished {
  double seconds = 0;
  long maxRssKb = 0;
};

// Starts this program with the mode and waits for it.
Finished RunChild(const char* mode) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string flag = std::string("--child=") + mode;
  char* args[] = {const_cast<char*>(self.c_str()), flag.data(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (std::strcmp(mode, "count") != 0 && std::strcmp(mode, "peak") != 0) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  Finished finished;
  if (posix_spawn(&pid, self.c_str(), &actions, nullptr, args, environ) == 0) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    finished.seconds = bench::Seconds(std::chrono::steady_clock::now() - start);
    finished.maxRssKb = usage.ru_maxrss;
  }
  posix_spawn_file_actions_destroy(&actions);
  return finished;
}

void BM_Startup(benchmark::State& state) {
  bench::Paired(
      state, "Startup/main window shown", 2.0, "bare Qt window, same widgets, whole process",
      [] { RunChild("bare"); }, [] { RunChild("program"); });
}
BENCHMARK(BM_Startup)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_PeakMemory(benchmark::State& state) {
  Finished peak, bare;
  for (auto _ : state) {
    peak = RunChild("peak");
    bare = RunChild("bare");
    state.SetIterationTime(peak.seconds);
  }
  state.counters["peak_MiB"] = peak.maxRssKb / 1024.0;
  state.counters["bare_window_MiB"] = bare.maxRssKb / 1024.0;
  char reference[96];
  std::snprintf(reference, sizeof reference, "MiB, peak resident size; the bare window's: %.1f MiB",
                bare.maxRssKb / 1024.0);
  bench::Record("PeakMemory/v40 shown, 100000 listed", peak.maxRssKb / 1024.0, 0, reference);
}
BENCHMARK(BM_PeakMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--child=program") return ChildProgram(argc, argv);
    if (arg == "--child=bare") return ChildBare(argc, argv);
    if (arg == "--child=count") return ChildCount();
    if (arg == "--child=peak") return ChildPeak();
    if ((arg == "--export=png" || arg == "--export=svg") && i + 3 < argc) {
      return ChildExport(arg.c_str() + 9, std::atoi(argv[i + 1]), argv[i + 2], argv[i + 3]);
    }
    if (arg == "--write-inputs" && i + 1 < argc) {
      // The benchmarks' texts as files, for the other tools.
      for (const bench::Input& input :
           {bench::Hello(), bench::Ascii2900(), bench::Accented1200()}) {
        std::FILE* file =
            std::fopen((fs::path(argv[i + 1]) / (std::string(input.name) + ".txt")).c_str(), "wb");
        if (file == nullptr) return 1;
        std::fwrite(input.utf8.data(), 1, input.utf8.size(), file);
        std::fclose(file);
      }
      return 0;
    }
  }
  // The children's data home, with the 100,000 data sets for the peak.
  const std::string home = bench::MakeScratchFolder();
  if (home.empty()) return 1;
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  setenv("LANG", "es_ES.UTF-8", 1);
  const std::string db = WideToUtf8(DatabasePath());
  if (!bench::StoreDataSets(db, 100000)) return 1;
  std::setlocale(LC_NUMERIC, "C");
  RunChild("count");
  bench::RunAndSummarise(argc, argv);
  fs::remove_all(home);
  return 0;
}
