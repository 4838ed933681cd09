// A fresh data home for every test, with the database file and its table made the way the
// save dialog makes them, and helpers to store rows and to read back what the browse dialog
// lists.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "datasets/CargaDatosSQLite.h"
#include "datasets/SQLiteDB.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedPrompter.h"

// Own namespace: other fixtures of this test binary may use the same plain names.
namespace browsetest {

// One stored data set; the texts are bound as they are, so a column may hold any text.
struct StoredRow {
  std::string nombre;
  std::string tipo = "0";
  std::string contenido = "texto";
  std::optional<std::string> fecha = "45123.500000";
  std::string colorFondo = "16777215";
  std::string colorSimbolo = "0";
  std::string nivelError = "1";
  std::string moduleSize = "6";
  std::string margen = "4";
};

class BrowseDataHome : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_DATA_HOME")) previousHome_ = old;
    setenv("XDG_DATA_HOME", home_.c_str(), 1);
  }

  void TearDown() override {
    if (previousHome_) setenv("XDG_DATA_HOME", previousHome_->c_str(), 1);
  }

  std::filesystem::path DbFile() const { return home_ / "Klemvarto" / "Pixmarko" / "qr.bd"; }

  // The folder, the file and the table, with the exact statement of the program.
  void MakeDatabase(bool withTable = true) {
    std::filesystem::create_directories(DbFile().parent_path());
    if (withTable) Exec(kCreateTableSql);
    else Exec("PRAGMA user_version = 1");
  }

  void Exec(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DbFile().c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(result, SQLITE_OK) << message << " in " << sql;
  }

  void Store(const StoredRow& row) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DbFile().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO DATOS_SIMBOLO VALUES (?,?,?,?,?,?,?,?,?)", -1,
                                 &statement, nullptr),
              SQLITE_OK);
    const std::string* texts[] = {&row.nombre,       &row.tipo,         &row.contenido,
                                  nullptr,           &row.colorFondo,   &row.colorSimbolo,
                                  &row.nivelError,   &row.moduleSize,   &row.margen};
    for (int i = 0; i < 9; ++i) {
      const std::string* text = i == 3 ? (row.fecha ? &*row.fecha : nullptr) : texts[i];
      if (text == nullptr) {
        sqlite3_bind_null(statement, i + 1);
      } else {
        sqlite3_bind_text(statement, i + 1, text->c_str(), static_cast<int>(text->size()),
                          SQLITE_TRANSIENT);
      }
    }
    int result = sqlite3_step(statement);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    ASSERT_EQ(result, SQLITE_DONE);
  }

  void StoreNames(const std::vector<std::string>& names) {
    for (const std::string& name : names) Store({.nombre = name});
  }

  // The names the table holds, in byte order.
  std::vector<std::string> StoredNames() {
    std::vector<std::string> names;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(DbFile().c_str(), &db), SQLITE_OK);
    sqlite3_exec(
        db, "SELECT NOMBRE FROM DATOS_SIMBOLO ORDER BY NOMBRE",
        [](void* out, int, char** values, char**) {
          static_cast<std::vector<std::string>*>(out)->push_back(values[0]);
          return 0;
        },
        &names, nullptr);
    sqlite3_close(db);
    return names;
  }

  // How many descriptors of this process are open on the database file: one per connection.
  int OpenConnections() const {
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
      std::error_code ignored;
      if (std::filesystem::read_symlink(entry.path(), ignored) == DbFile()) ++count;
    }
    return count;
  }

  const ScratchFolder scratch_{"pixmarko-db"};
  const std::filesystem::path home_ = scratch_.Path();
  // Every box and modal run of a test is scripted; none can wait for a person.
  ScriptedPrompter prompter;

 private:
  std::optional<std::string> previousHome_;
};

// The names the grid lists, checked against the records: one record per listed row, element
// r-1 for row r, FNextRow one past the last, and with rows listed RowCount = FNextRow and the
// last row selected; every row below the listed ones is blank.
inline std::vector<std::string> Listed(const TFLeerSQLite& dialog) {
  const TStringGrid& grid = *dialog.StringGrid1;
  std::vector<std::string> names;
  for (int r = 1; r < grid.RowCount() && !grid.Cells(0, r).empty(); ++r) {
    names.push_back(U8(grid.Cells(0, r)));
  }
  const int n = static_cast<int>(names.size());
  EXPECT_EQ(dialog.Registros.size(), names.size());
  EXPECT_EQ(dialog.FNextRow, n + 1);
  if (n > 0) {
    EXPECT_EQ(grid.RowCount(), n + 1);
    EXPECT_EQ(grid.Row(), n);
  }
  for (int r = 1; r <= n && r <= static_cast<int>(dialog.Registros.size()); ++r) {
    EXPECT_EQ(dialog.Registros[r - 1].Nombre, grid.Cells(0, r)) << "row " << r;
    EXPECT_EQ(dialog.Registros[r - 1].Contenido, grid.Cells(2, r)) << "row " << r;
  }
  for (int r = n + 1; r < grid.RowCount(); ++r) {
    for (int c = 0; c < grid.ColCount(); ++c) EXPECT_EQ(grid.Cells(c, r), u"") << c << "," << r;
  }
  return names;
}

}  // namespace browsetest
