// A fresh data home for each test, and direct access to the database file it holds, so that a
// test sees the rows exactly as SQLite stores them.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedPrompter.h"

class DatabaseFixture : public testing::Test {
 public:
  // Each column's SQLite type and text, in the table's order.
  struct Cell {
    std::string type;
    std::string text;
    bool operator==(const Cell&) const = default;
  };
  using Row = std::vector<Cell>;

 protected:
  void SetUp() override {
    if (const char* previous = std::getenv("XDG_DATA_HOME")) previousHome_ = previous;
    setenv("XDG_DATA_HOME", home_.Path().c_str(), 1);
  }

  void TearDown() override {
    if (previousHome_) {
      setenv("XDG_DATA_HOME", previousHome_->c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    // A test may have taken the write permission away; the folder goes when the fixture ends.
    std::error_code ignored;
    std::filesystem::permissions(home_.Path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }

  std::string Home() const { return home_.Path().string(); }
  std::string Folder() const { return Home() + "/Klemvarto/Pixmarko/"; }
  std::string DbFile() const { return Folder() + "qr.bd"; }
  bool DbFileExists() const { return std::filesystem::exists(DbFile()); }

  // A connection of the test's own; the caller closes it.
  sqlite3* Open() const {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(DbFile().c_str(), &db), SQLITE_OK);
    return db;
  }

  // Runs statements on a connection of the test's own.
  void Exec(const std::string& sql) const {
    sqlite3* db = Open();
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << " in " << sql;
    sqlite3_free(error);
    sqlite3_close(db);
  }

  std::vector<Row> Rows() const {
    std::vector<Row> rows;
    sqlite3* db = Open();
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT * FROM DATOS_SIMBOLO ORDER BY rowid", -1, &statement,
                                 nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
      Row row;
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        static const char* const kTypes[] = {"", "integer", "real", "text", "blob", "null"};
        int type = sqlite3_column_type(statement, c);
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
        row.push_back({kTypes[type], text ? std::string(text, sqlite3_column_bytes(statement, c))
                                          : std::string()});
      }
      rows.push_back(row);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
  }

  // A number as SQLite writes it, read the same under every locale.
  static double Number(const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
  }

  // The names stored, in the order they were stored.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Row& row : Rows()) names.push_back(row[0].text);
    return names;
  }

  // A stored row as an earlier save would have left it.
  void StoreRow(const std::string& name, const std::string& content) const {
    sqlite3* db = Open();
    sqlite3_stmt* statement = nullptr;
    const char* sql =
        "INSERT INTO DATOS_SIMBOLO VALUES (?1, 0, ?2, 45000.25, 16777215, 0, 1, 6, 4)";
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, content.data(), static_cast<int>(content.size()),
                      SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    sqlite3_close(db);
  }

 private:
  const ScratchFolder home_{"pixmarko-db"};
  std::optional<std::string> previousHome_;
};
