// The data-set list's sort: 100,000 names ordered under the program's "NOCASE" (the user's
// locale, case ignored) against SQLite's own ASCII-only NOCASE, paired in one run. Reported
// without a target: the yardstick does less work (ASCII case folding only), so the ratio says
// what the user's collation costs, not how close it is to its floor (the browse dialog's
// benchmark holds the collation's targets). Runs under es_ES.UTF-8 (the program's users'
// collation) unless $PIXMARKO_BENCH_LANG names another locale.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <clocale>
#include <cstdlib>

#include <random>
#include <string>
#include <vector>

#include "bench/PairedRun.h"
#include "datasets/SQLiteDB.h"

namespace {

// Names as people type them: syllables, some capitals, some accented letters, some digits.
std::vector<std::string> MakeNames(int count) {
  static const char* const kSyllables[] = {"ca", "sa", "mi", "to", "ne", "ru", "la", "pe", "di",
                                           "jo", "ña", "ré", "tí", "gó", "bú", "Á", "che", "llo",
                                           "qui", "zo", " ", "-", "_"};
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> syllable(0, sizeof kSyllables / sizeof kSyllables[0] - 1);
  std::uniform_int_distribution<int> length(2, 8);
  std::uniform_int_distribution<int> percent(0, 99);
  std::vector<std::string> names;
  names.reserve(count);
  for (int i = 0; i < count; ++i) {
    std::string name;
    for (int n = length(random); n > 0; --n) name += kSyllables[syllable(random)];
    if (percent(random) < 30 && name[0] >= 'a' && name[0] <= 'z') {
      name[0] = static_cast<char>(name[0] - 'a' + 'A');
    }
    if (percent(random) < 10) name += " " + std::to_string(i % 100);
    name += "#" + std::to_string(i);  // NOMBRE is unique
    names.push_back(name);
  }
  return names;
}

sqlite3* MakeDatabase(bool programCollation) {
  static const std::vector<std::string> names = MakeNames(100000);
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  if (programCollation) sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, CompareNoCase);
  sqlite3_exec(db, kCreateTableSql, nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO DATOS_SIMBOLO (NOMBRE, TIPO, CONTENIDO, FECHA, COLOR_FONDO, "
                     "COLOR_SIMBOLO, NIVEL_ERROR, MODULE_SIZE, MARGEN) "
                     "VALUES (?1, 0, 'x', 45000.5, 16777215, 0, 1, 6, 4)",
                     -1, &insert, nullptr);
  for (const std::string& name : names) {
    sqlite3_bind_text(insert, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  return db;
}

int SortAll(sqlite3* db) {
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM DATOS_SIMBOLO ORDER BY NOMBRE COLLATE NOCASE", -1,
                     &select, nullptr);
  int rows = 0;
  while (sqlite3_step(select) == SQLITE_ROW) ++rows;
  sqlite3_finalize(select);
  return rows;
}

void BM_SortNoCase(benchmark::State& state) {
  sqlite3* plain = MakeDatabase(false);
  sqlite3* program = MakeDatabase(true);
  bench::Paired(
      state, "sort of 100000 names", 0, "SQLite's own NOCASE",
      [&] { benchmark::DoNotOptimize(SortAll(plain)); },
      [&] { benchmark::DoNotOptimize(SortAll(program)); });
  sqlite3_close(program);
  sqlite3_close(plain);
}
BENCHMARK(BM_SortNoCase)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const char* lang = std::getenv("PIXMARKO_BENCH_LANG");
  setenv("LANG", lang != nullptr ? lang : "es_ES.UTF-8", 1);
  unsetenv("LC_ALL");
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");  // the figures printed with a point
  bench::RunAndSummarise(argc, argv);
  return 0;
}
