// The browse dialog over 1,000,000 stored data sets, each against the same work done by SQLite
// alone with ICU's collator called directly (ucol_strcollUTF8, the user's locale, case ignored)
// as its NOCASE, every column read, its sorter on as many helper threads as the program's
// listing lets it use (the floor of any listing), at most 1.3 x each:
// - opening: from the TFLeerSQLite constructor to the shown grid painted, the event loop idle;
// - the keystroke "a" in "Buscar:" (from the empty search), to the grid painted and idle;
// - emptying the search (from "a" back to the full listing), likewise.
// And its memory: with 100,000 listed, the memory the open dialog holds per listed row, at most
// 1.2 x what the same rows take as records (TDatosSimbolo) with their texts; after the dialog
// over 1,000,000 closes, the resident memory back within 10 % of what it was before it opened
// (measured first in the process, after one opening over 100,000 that loads what stays for the
// run whatever is listed).
// The databases lie in fresh data homes under /dev/shm (or $PIXMARKO_BENCH_DIR); the process
// runs under es_ES.UTF-8 unless $PIXMARKO_BENCH_LANG names another locale.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sqlite3.h>
#include <unicode/ucol.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "bench/DataSets.h"
#include "bench/PairedRun.h"
#include "bench/ScratchFolder.h"
#include "datasets/CargaDatosSQLite.h"
#include "datasets/SQLiteDB.h"
#include "platform/LargeBlock.h"
#include "platform/Vcl.h"
#include "symbol/TextConv.h"

namespace fs = std::filesystem;

namespace {

constexpr int kManyRows = 1000000;
constexpr int kMeasuredRows = 100000;

constexpr const char* kColumns =
    "SELECT NOMBRE, TIPO, CONTENIDO, FECHA, COLOR_FONDO, COLOR_SIMBOLO, NIVEL_ERROR, "
    "MODULE_SIZE, MARGEN FROM DATOS_SIMBOLO ";
constexpr const char* kFloorName =
    "SQLite + ucol_strcollUTF8 as NOCASE, the same sorter threads, every column read";

// The floor's collator: the locale's, at secondary strength (case ignored, accents kept), one
// clone a thread as ICU wants (the sorter compares on helper threads).
UCollator* FloorCollator() {
  static UCollator* const model = [] {
    std::string name = std::getenv("LANG");
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX") name = "root";
    UErrorCode status = U_ZERO_ERROR;
    UCollator* opened = ucol_open(name.c_str(), &status);
    ucol_setStrength(opened, UCOL_SECONDARY);
    return opened;
  }();
  struct Clone {
    UCollator* collator = nullptr;
    ~Clone() { ucol_close(collator); }
  };
  thread_local Clone own;
  if (own.collator == nullptr) {
    UErrorCode status = U_ZERO_ERROR;
    own.collator = ucol_clone(model, &status);
  }
  return own.collator;
}

int FloorNoCase(void*, int n1, const void* a, int n2, const void* b) {
  UErrorCode status = U_ZERO_ERROR;
  return ucol_strcollUTF8(FloorCollator(), static_cast<const char*>(a), n1,
                          static_cast<const char*>(b), n2, &status);
}

// The statement on a connection of its own with the floor's NOCASE, stepped to the end with
// every column's text read.
void FloorQuery(const std::string& path, const std::string& tail, const char* pattern) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, FloorNoCase);
  // The same helper threads for the sort as the program's listing.
  sqlite3_limit(db, SQLITE_LIMIT_WORKER_THREADS, ListingSortHelpers());
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, (kColumns + tail).c_str(), -1, &statement, nullptr);
  if (pattern != nullptr) sqlite3_bind_text(statement, 1, pattern, -1, SQLITE_STATIC);
  std::size_t bytes = 0;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int i = 0; i < 9; ++i) {
      const unsigned char* text = sqlite3_column_text(statement, i);
      bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, i)) +
               (text != nullptr ? text[0] : 0);
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  benchmark::DoNotOptimize(bytes);
}

void FloorListing(const std::string& path) {
  FloorQuery(path, "ORDER BY NOMBRE COLLATE NOCASE", nullptr);
}

// Counts what the application delivers: every event, and the paints among them.
class Deliveries : public QObject {
 public:
  long events = 0;
  long paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    ++events;
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

Deliveries& Seen() {
  static Deliveries* const seen = [] {
    auto* deliveries = new Deliveries;
    QCoreApplication::instance()->installEventFilter(deliveries);
    return deliveries;
  }();
  return *seen;
}

// Runs the event loop until a pass of it delivers nothing.
void Settle() {
  for (;;) {
    const long before = Seen().events;
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    if (Seen().events == before) return;
  }
}

// Runs the event loop until something painted after `paints` were counted and then the loop
// is idle: what a person waits for after a change.
void SettlePainted(long paints) {
  QElapsedTimer waited;
  waited.start();
  while (Seen().paints == paints && waited.elapsed() < 5000) QCoreApplication::processEvents();
  if (Seen().paints == paints) std::fprintf(stderr, "nothing painted within 5 s\n");
  Settle();
}

// The two data homes (their XDG_DATA_HOME) and the databases in them.
struct Home {
  std::optional<ScratchFolder> folder;
  std::string database;
};
Home& ManyHome() {
  static Home home;
  return home;
}
Home& MeasuredHome() {
  static Home home;
  return home;
}
void Use(const Home& home) { setenv("XDG_DATA_HOME", home.folder->Path().c_str(), 1); }

TFLeerSQLite* OpenDialog() {
  const long paints = Seen().paints;
  auto* dialog = new TFLeerSQLite(Application);
  dialog->Show();
  SettlePainted(paints);
  return dialog;
}

void CloseDialog(TFLeerSQLite* dialog) {
  delete dialog;
  Settle();
}

// The page faults of the process so far (each a first touch of a page of memory).
long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// Sums the page faults of what it runs, for the table beside the times.
struct FaultCount {
  long total = 0;
  long runs = 0;
  template <typename Work>
  void Run(Work&& work) {
    const long before = PageFaults();
    work();
    total += PageFaults() - before;
    ++runs;
  }
  double PerRun() const { return runs > 0 ? static_cast<double>(total) / static_cast<double>(runs) : 0; }
};

// Reports the two sides' page faults, as information beside a paired time.
void RecordFaults(benchmark::State& state, const std::string& name, const FaultCount& floor,
                  const FaultCount& subject) {
  state.counters["ref_faults"] = floor.PerRun();
  state.counters["subject_faults"] = subject.PerRun();
  char reference[96];
  std::snprintf(reference, sizeof reference, "page faults a run: the floor %.0f, the dialog %.0f",
                floor.PerRun(), subject.PerRun());
  bench::Record(name + ", page faults", subject.PerRun() / std::max(floor.PerRun(), 1.0), 0,
                reference);
}

double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// The bytes the heap has handed out, the blocks of their own included, and the large blocks
// taken from the system beside it.
double HeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd + TLargeBlock::HeldBytes());
}

// A text's heap block with its header, as the heap counts it; none for a short text, which the
// string holds inside itself.
double TextBytes(const UnicodeString& text) {
  const auto* data = reinterpret_cast<const char*>(text.data());
  const auto* self = reinterpret_cast<const char*>(&text);
  if (data >= self && data < self + sizeof text) return 0;
  return static_cast<double>(malloc_usable_size(const_cast<char*>(data)) + sizeof(std::size_t));
}

void BM_MemoryAfterClose(benchmark::State& state) {
  // One opening over the smaller database first loads what stays for the run whatever is
  // listed: the faces drawn, the collator, the toolkit's own state.
  Use(MeasuredHome());
  CloseDialog(OpenDialog());
  Use(ManyHome());
  double before = 0, open = 0, after = 0;
  for (auto _ : state) {
    Settle();
    before = ResidentMiB();
    TFLeerSQLite* dialog = OpenDialog();
    open = ResidentMiB();
    CloseDialog(dialog);
    after = ResidentMiB();
  }
  state.counters["before_MiB"] = before;
  state.counters["open_MiB"] = open;
  state.counters["after_MiB"] = after;
  char reference[96];
  std::snprintf(reference, sizeof reference, "resident before opening %.1f MiB; open %.1f; after %.1f",
                before, open, after);
  bench::Record("Memory/after closing, over 1000000", after / before, 1.1, reference);
}
BENCHMARK(BM_MemoryAfterClose)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MemoryPerRow(benchmark::State& state) {
  Use(MeasuredHome());
  double held = 0, records = 0;
  std::size_t rows = 0;
  for (auto _ : state) {
    Settle();
    const double before = HeapBytes();
    TFLeerSQLite* dialog = OpenDialog();
    held = HeapBytes() - before;
    rows = dialog->Registros.size();
    // The same rows as a list of records would hold them.
    records = static_cast<double>(rows * sizeof(TDatosSimbolo));
    for (const TDatosSimbolo& record : dialog->Registros) {
      records += TextBytes(record.Nombre) + TextBytes(record.Contenido);
    }
    CloseDialog(dialog);
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["held_B_per_row"] = held / static_cast<double>(rows);
  state.counters["records_B_per_row"] = records / static_cast<double>(rows);
  char reference[96];
  std::snprintf(reference, sizeof reference, "as records %.0f B a row; the open dialog %.0f B",
                records / static_cast<double>(rows), held / static_cast<double>(rows));
  bench::Record("Memory/per listed row, 100000 listed", held / records, 1.2, reference);
}
BENCHMARK(BM_MemoryPerRow)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Opening(benchmark::State& state) {
  Use(ManyHome());
  TFLeerSQLite* dialog = nullptr;
  long listed = 0;
  FaultCount floorFaults, subjectFaults;
  bench::Paired(
      state, "Opening/1000000", 1.3, kFloorName,
      [&] { floorFaults.Run([&] { FloorListing(ManyHome().database); }); },
      [&] { subjectFaults.Run([&] { dialog = OpenDialog(); }); },
      [&] {
        listed = static_cast<long>(dialog->Registros.size());
        CloseDialog(dialog);
      });
  state.counters["rows"] = static_cast<double>(listed);
  RecordFaults(state, "Opening/1000000", floorFaults, subjectFaults);
}
BENCHMARK(BM_Opening)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The keystroke that changes the search text from `before` to `typed`, against the floor's
// listing of what `typed` lists.
void Keystroke(benchmark::State& state, const char* name, const char16_t* before,
               const char16_t* typed) {
  Use(ManyHome());
  TFLeerSQLite* dialog = OpenDialog();
  dialog->Edit1->UserTypes(before);
  Settle();
  const std::string pattern = "%" + WideToUtf8(typed) + "%";
  FaultCount floorFaults, subjectFaults;
  bench::Paired(
      state, name, 1.3, kFloorName,
      [&] {
        floorFaults.Run([&] {
          if (pattern == "%%") {
            FloorListing(ManyHome().database);
          } else {
            FloorQuery(ManyHome().database, "WHERE NOMBRE LIKE ? ORDER BY NOMBRE COLLATE NOCASE",
                       pattern.c_str());
          }
        });
      },
      [&] {
        subjectFaults.Run([&] {
          const long paints = Seen().paints;
          dialog->Edit1->UserTypes(typed);
          SettlePainted(paints);
        });
      },
      [&] {
        dialog->Edit1->UserTypes(before);
        Settle();
      });
  dialog->Edit1->UserTypes(typed);
  state.counters["rows"] = static_cast<double>(dialog->Registros.size());
  RecordFaults(state, name, floorFaults, subjectFaults);
  CloseDialog(dialog);
}

void BM_KeystrokeA(benchmark::State& state) { Keystroke(state, "Search/a, 1000000 stored", u"", u"a"); }
BENCHMARK(BM_KeystrokeA)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_EmptyingTheSearch(benchmark::State& state) {
  Keystroke(state, "Search/emptied, 1000000 stored", u"a", u"");
}
BENCHMARK(BM_EmptyingTheSearch)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// A data home with count data sets in its database; false when it cannot be made.
bool MakeHome(Home& home, int count) {
  home.folder.emplace("pixmarko-bench", bench::ScratchBase());
  Use(home);
  home.database = WideToUtf8(DatabasePath());
  if (bench::StoreDataSets(home.database, count)) return true;
  std::fprintf(stderr, "could not make the database at %s\n", home.database.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const char* lang = std::getenv("PIXMARKO_BENCH_LANG");
  setenv("LANG", lang != nullptr ? lang : "es_ES.UTF-8", 1);
  unsetenv("LC_ALL");
  unsetenv("LC_COLLATE");
  Application->Initialize();
  Application->SetTitle(u"Pixmarko Klemvarto");
  Seen();  // counts from the start
  std::setlocale(LC_NUMERIC, "C");  // the figures printed with a point, as the program's own files
  const bool made = MakeHome(ManyHome(), kManyRows) && MakeHome(MeasuredHome(), kMeasuredRows);
  if (made) bench::RunAndSummarise(argc, argv);
  for (Home* home : {&ManyHome(), &MeasuredHome()}) {
    home->folder.reset();
  }
  return made ? 0 : 1;
}
