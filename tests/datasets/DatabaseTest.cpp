// The data-set database: texts of result codes and system errors, the collation, the connection
// guard, and the provisioning that the save dialog runs while it is built.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <unistd.h>

#include "datasets/GuardaDatosSQLite.h"
#include "symbol/TextConv.h"
#include "datasets/SQLiteDB.h"
#include "tests/datasets/DatabaseFixture.h"
#include "tests/support/TableRows.h"

namespace {

TEST(SqliteResultText, GivesEachCodeItsSpanishText) {
  struct Case {
    int code;
    const char16_t* text;
  };
  const Case cases[] = {
      {0, u"Resultado exitoso."},
      {1, u"Error SQL o base de datos no encontrada."},
      {2, u"Error lógico interno de SQLite."},
      {3, u"Permiso de acceso denegado."},
      {4, u"Rutina callback solicitó abortar."},
      {5, u"El archivo de base de datos está bloqueado."},
      {6, u"Una tabla en la base de datos está bloqueada."},
      {7, u"Fallo en malloc()"},
      {8, u"Intento de escribir en una base de datos de solo lectura."},
      {9, u"Operación terminada por sqlite3_interrupt()"},
      {10, u"Error de lectura o escritura en disco."},
      {11, u"La imagen de disco de la base de datos está mal conformada."},
      {12, u"opcode desconocido en sqlite3_file_control()"},
      {13, u"Inserción fallida por falta de capacidad en la base de datos."},
      {14, u"No se pudo abrir el archivo de base de datos."},
      {15, u"Error en el protocolo de bloqueo de la base de datos."},
      {16, u"La base de datos está vacía."},
      {17, u"El esquema de la base de datos ha cambiado."},
      {18, u"Cadena de texto o BLOB excede el límite de capacidad."},
      {19, u"Operación cancelada por condición de restricción."},
      {20, u"Tipo de dato erróneo."},
      {21, u"Biblioteca utilizada en forma incorrecta."},
      {22, u"Característica del sistema operativo no soportada en el sistema huésped."},
      {23, u"Autorización denegada."},
      {24, u"Error de formato en la base de datos auxiliar."},
      {25, u"Segundo parámetro de sqlite3_bind fuera de rango."},
      {26, u"El archivo abierto no es un archivo de base de datos."},
      {27, u"Notificación de sqlite3_log()"},
      {28, u"Advertencia de sqlite3_log()"},
      {100, u"Existe otro registro disponible en sqlite3_step()"},
      {101, u"sqlite3_step() ha finalizado la ejecución."},
      // Everything else, negative codes included (they compare as large unsigned numbers).
      {29, u"Bien."},
      {99, u"Bien."},
      {102, u"Bien."},
      {-1, u"Bien."},
      {INT_MIN, u"Bien."},
      {261, u"Bien."},  // an extended code (SQLITE_BUSY_RECOVERY) is not a primary one
  };
  ForEachRow(cases, [&](const Case& c) {
    EXPECT_EQ(SqliteResultText(c.code), c.text) << "code " << c.code;
  });
}

TEST(GetLastErrorText, IsTheSystemsTextWithItsLineBreak) {
  SetLastError(0);
  EXPECT_EQ(GetLastErrorText(), u"");
  SetLastError(ENOENT);
  EXPECT_EQ(GetLastErrorText(), NarrowToUnicode(std::strerror(ENOENT)) + u"\n");
  SetLastError(0);
}

int Compare(const std::string& a, const std::string& b) {
  return CompareNoCase(nullptr, static_cast<int>(a.size()), a.data(), static_cast<int>(b.size()),
                       b.data());
}

TEST(CompareNoCase, IgnoresCaseKeepsAccentsAndSortsEmptyFirst) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"hola", "HOLA", 0},
      {"árbol", "ÁRBOL", 0},
      {"Ñandú", "ñANDÚ", 0},
      {"", "", 0},
      {"", "a", -1},
      {"a", "", 1},
      {"a", "b", -1},
      {"B", "a", 1},
      {"casa", "casas", -1},
  };
  ForEachRow(cases, [&](const Case& c) {
    EXPECT_EQ(Compare(c.a, c.b), c.expected) << c.a << " / " << c.b;
  });
  EXPECT_NE(Compare("árbol", "arbol"), 0);
  EXPECT_EQ(Compare("árbol", "arbol"), -Compare("arbol", "árbol"));
}

TEST(CompareNoCase, ReadsNoFurtherThanTheCounts) {
  const char longer[] = "holaXYZ";
  EXPECT_EQ(CompareNoCase(nullptr, 4, longer, 4, "HOLA"), 0);
  EXPECT_EQ(CompareNoCase(nullptr, 0, longer, 0, "HOLA"), 0);
  EXPECT_EQ(CompareNoCase(nullptr, 0, longer, 1, "a"), -1);
}

// The collation as its contract states it: both keys decoded by the layer, the empty keys
// first, then the layer's comparison of the user's locale without case.
int Reference(const std::string& a, const std::string& b) {
  UnicodeString x = UTF8ToUnicodeString(a), y = UTF8ToUnicodeString(b);
  if (x.empty()) return y.empty() ? 0 : -1;
  if (y.empty()) return 1;
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, x.data(), static_cast<int>(x.size()),
                        y.data(), static_cast<int>(y.size())) -
         2;
}

TEST(CompareNoCase, GivesTheAnswerOfTheLayersOwnDecodingAndComparison) {
  // Keys that share long prefixes, with accents, three- and four-byte characters and a NUL on
  // both sides of the decoder's blocks, plus malformed and unusual byte sequences.
  const std::vector<std::string> pieces = {"a", "B", "ñ", "É", "e", "€", "😀", " ", "'",
                                           "-", "z", std::string(1, '\0')};
  std::mt19937 random(2024);
  std::vector<std::string> keys = {
      "", "\xEF\xBB\xBFhola", "hola", "\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
      "\xE2\x82", "ab\xFF" "cd", "\x80", "caf\xC3\xA9", "CAF\xC3\x89", "abcdefghijklmnop\xC3\xA9",
      "abcdefghijklmno\xC3\xA9", "ABCDEFGHIJKLMNOPQ"};
  for (int i = 0; i < 60; ++i) {
    std::string key;
    int length = static_cast<int>(random() % 40);
    for (int k = 0; k < length; ++k) key += pieces[random() % pieces.size()];
    keys.push_back(key);
    // Its neighbours: one piece more, one piece changed, one piece in the other case.
    keys.push_back(key + pieces[random() % pieces.size()]);
    std::string changed = key;
    if (!changed.empty()) changed[random() % changed.size()] ^= 0x20;
    keys.push_back(changed);
  }
  // A malformed key reads each maximal ill-formed part as one U+FFFD, which the layer's decoder
  // may count otherwise; such keys still order consistently, as a sort needs.
  auto wellFormed = [](const std::string& key) { return WideToUtf8(UTF8ToUnicodeString(key)) == key; };
  for (const std::string& a : keys) {
    for (const std::string& b : keys) {
      if (wellFormed(a) && wellFormed(b)) {
        ASSERT_EQ(Compare(a, b), Reference(a, b)) << "\"" << a << "\" / \"" << b << "\"";
      } else {
        ASSERT_EQ(Compare(a, b), -Compare(b, a)) << "\"" << a << "\" / \"" << b << "\"";
      }
    }
  }
}

TEST_F(DatabaseFixture, GuardOpensWithTheProgramsNoCaseAndClosesWhatItOpened) {
  const std::string path = Home() + "/guard.bd";
  sqlite3* member = nullptr;
  auto equalUnderNoCase = [](sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT 'É' = 'é' COLLATE NOCASE", -1, &statement, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW);
    int equal = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return equal;
  };
  {
    TConexionSQLite outer(path, &member);
    ASSERT_NE(member, nullptr);
    sqlite3* outerConnection = member;
    // SQLite's own NOCASE folds ASCII letters only; the program's folds É too.
    EXPECT_EQ(equalUnderNoCase(member), 1);
    {
      TConexionSQLite inner(path, &member);
      EXPECT_NE(member, outerConnection);
      EXPECT_EQ(equalUnderNoCase(member), 1);
    }
    // The inner guard closed its own connection and gave the outer one back.
    EXPECT_EQ(member, outerConnection);
    EXPECT_EQ(sqlite3_exec(member, "SELECT 1", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  EXPECT_EQ(member, nullptr);

  sqlite3* plain = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &plain), SQLITE_OK);
  EXPECT_EQ(equalUnderNoCase(plain), 0);
  sqlite3_close(plain);
}

TEST_F(DatabaseFixture, GuardThatCannotOpenThrowsSqlitesMessageAndLeavesNothingOpen) {
  sqlite3* member = nullptr;
  try {
    TConexionSQLite guard(Home() + "/no/such/folder/qr.bd", &member);
    FAIL() << "the open succeeded";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "unable to open database file");
  }
  EXPECT_EQ(member, nullptr);
}

TEST_F(DatabaseFixture, DataFolderLiesUnderTheDataHome) {
  EXPECT_EQ(GetCommonDataFolder(), NarrowToUnicode(Home()));
  EXPECT_EQ(DataFolder(), NarrowToUnicode(Folder()));
  EXPECT_EQ(DatabasePath(), NarrowToUnicode(DbFile()));
  EXPECT_FALSE(DatabaseFilePresent(DatabasePath()));
  std::filesystem::create_directories(DbFile());  // a folder is not the file
  EXPECT_FALSE(DatabaseFilePresent(DatabasePath()));
  std::filesystem::remove(DbFile());
  std::ofstream(DbFile()).put('x');
  EXPECT_TRUE(DatabaseFilePresent(DatabasePath()));
}

std::string SchemaOf(sqlite3* db) {
  std::string schema;
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT type || ' ' || name || ': ' || ifnull(sql, '') FROM sqlite_master",
                     -1, &statement, nullptr);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    schema += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    schema += "\n";
  }
  sqlite3_finalize(statement);
  return schema;
}

TEST_F(DatabaseFixture, ProvisioningCreatesFolderFileAndExactlyTheTable) {
  ASSERT_EQ(std::strlen(kCreateTableSql), 327u);
  {
    TFGuardarSQLite dialog(nullptr);
    EXPECT_EQ(dialog.FDB, nullptr);
    EXPECT_EQ(dialog.FDBPath, DbFile());
  }
  ASSERT_TRUE(DbFileExists());
  sqlite3* db = Open();
  // The table and the index SQLite makes for UNIQUE; the statement is stored as written.
  EXPECT_EQ(SchemaOf(db), "table DATOS_SIMBOLO: " + std::string(kCreateTableSql, 326) +
                              "\nindex sqlite_autoindex_DATOS_SIMBOLO_1: \n");
  sqlite3_close(db);

  // What a person sees with SQLite's own shell.
  FILE* shell = popen(("sqlite3 '" + DbFile() + "' .schema").c_str(), "r");
  ASSERT_NE(shell, nullptr);
  std::string printed;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, shell) != nullptr) printed += buffer;
  ASSERT_EQ(pclose(shell), 0);
  // The shell prints a table whose name is quoted with "IF NOT EXISTS" put in, so that its
  // output can be run again; the rest is the statement byte for byte.
  std::string shown = kCreateTableSql;
  shown.insert(std::strlen("CREATE TABLE "), "IF NOT EXISTS ");
  EXPECT_EQ(printed, shown + "\n");
}

TEST_F(DatabaseFixture, PresentFileWithTheTableIsLeftAsItIs) {
  { TFGuardarSQLite first(nullptr); }
  StoreRow("Casa", "contenido");
  // A second program holds the file exclusively: a dialog that opened it would fail.
  sqlite3* other = Open();
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_NO_THROW({ TFGuardarSQLite second(nullptr); });
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(Names(), std::vector<std::string>{"Casa"});

}

// What a first save cut short leaves, or a database emptied by another program: the table is
// made as for a new file.
TEST_F(DatabaseFixture, PresentFileWithoutAnyTableGetsTheTable) {
  const std::function<void()> makers[] = {
      [this] { std::ofstream(DbFile()).close(); },
      [this] { Exec("PRAGMA user_version = 7"); },
      [this] { Exec(std::string(kCreateTableSql) + " DROP TABLE DATOS_SIMBOLO;"); },
  };
  ForEachRow(makers, [&](const auto& make) {
    std::filesystem::remove_all(Folder());
    std::filesystem::create_directories(Folder());
    make();
    { TFGuardarSQLite dialog(nullptr); }
    sqlite3* db = Open();
    EXPECT_EQ(SchemaOf(db), "table DATOS_SIMBOLO: " + std::string(kCreateTableSql, 326) +
                                "\nindex sqlite_autoindex_DATOS_SIMBOLO_1: \n");
    sqlite3_close(db);
  });
}

TEST_F(DatabaseFixture, FolderNamedLikeTheFileFailsTheOpen) {
  std::filesystem::create_directories(DbFile());
  try {
    TFGuardarSQLite dialog(nullptr);
    FAIL() << "the dialog was built";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "unable to open database file");
  }
  EXPECT_TRUE(std::filesystem::is_directory(DbFile()));
}

UnicodeString FolderFailure(const std::string& folder, int error) {
  return u"Error de acceso al directorio de datos:\n" + NarrowToUnicode(folder) + u"\n\n" +
         NarrowToUnicode(std::strerror(error)) + u"\n";
}

TEST_F(DatabaseFixture, DataHomeThatIsAFileGivesTheFolderFailure) {
  std::filesystem::remove(Home());
  std::ofstream(Home()).put('x');
  try {
    TFGuardarSQLite dialog(nullptr);
    FAIL() << "the dialog was built";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), FolderFailure(Folder(), ENOTDIR));
  }
  std::filesystem::remove(Home());
  std::filesystem::create_directory(Home());
}

TEST_F(DatabaseFixture, UnwritableDataHomeGivesTheFolderFailure) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into any folder";
  std::filesystem::permissions(Home(), std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_exec);
  try {
    TFGuardarSQLite dialog(nullptr);
    FAIL() << "the dialog was built";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), FolderFailure(Folder(), EACCES));
  }
  EXPECT_FALSE(std::filesystem::exists(Home() + "/Klemvarto"));
}

}  // namespace
