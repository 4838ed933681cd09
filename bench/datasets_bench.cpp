// The browse dialog over 100,000 stored data sets, each against the same statement run by
// SQLite alone with its built-in NOCASE, every column read (the floor of any listing):
// - the full listing, from the TFLeerSQLite constructor to the filled grid: at most 2 x;
// - one keystroke's search, "abc" (few rows) and "a" (most rows): at most 2 x each.
// The database lies in a fresh data home under /dev/shm (or $PIXMARKO_BENCH_DIR); the process
// runs under es_ES.UTF-8 unless $PIXMARKO_BENCH_LANG names another locale.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/DataSets.h"
#include "bench/PairedRun.h"
#include "bench/ScratchFolder.h"
#include "datasets/CargaDatosSQLite.h"
#include "datasets/SQLiteDB.h"
#include "platform/Vcl.h"
#include "symbol/TextConv.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kColumns =
    "SELECT NOMBRE, TIPO, CONTENIDO, FECHA, COLOR_FONDO, COLOR_SIMBOLO, NIVEL_ERROR, "
    "MODULE_SIZE, MARGEN FROM DATOS_SIMBOLO ";

// The statement on a plain connection (SQLite's own NOCASE), stepped to the end with every
// column's text read; returns the rows.
long PlainQuery(const std::string& path, const std::string& tail, const char* pattern) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, (kColumns + tail).c_str(), -1, &statement, nullptr);
  if (pattern != nullptr) sqlite3_bind_text(statement, 1, pattern, -1, SQLITE_STATIC);
  long rows = 0;
  std::size_t bytes = 0;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int i = 0; i < 9; ++i) {
      const unsigned char* text = sqlite3_column_text(statement, i);
      bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, i)) +
               (text != nullptr ? text[0] : 0);
    }
    ++rows;
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  benchmark::DoNotOptimize(bytes);
  return rows;
}

// Lets the event loop run until the grid's view has caught up with its cells.
void Settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

std::string& DbPath() {
  static std::string path;
  return path;
}

void BM_Listing(benchmark::State& state) {
  TFLeerSQLite* dialog = nullptr;
  long listed = 0;
  bench::Paired(
      state, "Listing/100000", 2.0, "SELECT ... ORDER BY NOMBRE COLLATE NOCASE, built-in NOCASE",
      [&] { PlainQuery(DbPath(), "ORDER BY NOMBRE COLLATE NOCASE", nullptr); },
      [&] {
        dialog = new TFLeerSQLite(Application);
        dialog->Show();
        Settle();
      },
      [&] {
        listed = static_cast<long>(dialog->Registros.size());
        delete dialog;
        dialog = nullptr;
        Settle();
      });
  state.counters["rows"] = static_cast<double>(listed);
}
BENCHMARK(BM_Listing)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

// One keystroke in "Buscar:" that makes the text `typed`, from the text `before`.
void Search(benchmark::State& state, const char* name, const char16_t* before,
            const char16_t* typed) {
  auto* dialog = new TFLeerSQLite(Application);
  dialog->Show();
  Settle();
  const std::string pattern = "%" + WideToUtf8(typed) + "%";
  bench::Paired(
      state, name, 2.0, "SELECT ... WHERE NOMBRE LIKE ? ORDER BY ... built-in NOCASE",
      [&] {
        PlainQuery(DbPath(), "WHERE NOMBRE LIKE ? ORDER BY NOMBRE COLLATE NOCASE", pattern.c_str());
      },
      [&] {
        dialog->Edit1->UserTypes(typed);
        Settle();
      },
      [&] {
        dialog->Edit1->UserTypes(before);
        Settle();
      });
  dialog->Edit1->UserTypes(typed);
  state.counters["rows"] = static_cast<double>(dialog->Registros.size());
  delete dialog;
  Settle();
}

void BM_SearchAbc(benchmark::State& state) { Search(state, "Search/abc", u"ab", u"abc"); }
BENCHMARK(BM_SearchAbc)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_SearchOneLetter(benchmark::State& state) { Search(state, "Search/a", u"", u"a"); }
BENCHMARK(BM_SearchOneLetter)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const char* lang = std::getenv("PIXMARKO_BENCH_LANG");
  setenv("LANG", lang != nullptr ? lang : "es_ES.UTF-8", 1);
  unsetenv("LC_ALL");
  const std::string home = bench::MakeScratchFolder();
  if (home.empty()) return 1;
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  Application->Initialize();
  Application->SetTitle(u"Pixmarko Klemvarto");
  std::setlocale(LC_NUMERIC, "C");  // the figures printed with a point, as the program's own files
  DbPath() = WideToUtf8(DatabasePath());
  if (!bench::StoreDataSets(DbPath(), 100000)) {
    std::fprintf(stderr, "could not make the database at %s\n", DbPath().c_str());
    return 1;
  }
  bench::RunAndSummarise(argc, argv);
  fs::remove_all(home);
  return 0;
}
