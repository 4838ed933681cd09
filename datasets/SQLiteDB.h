// The data-set database: where "qr.bd" lies, the test of its presence, its one table, the
// connection guard with the program's "NOCASE" collation, the statement guard, and the texts
// of SQLite's result codes and of the system's last error.
#pragma once

#include <cstddef>
#include <string>

#include "platform/Types.h"

struct sqlite3;
struct sqlite3_stmt;

// The exact statement that creates the table (327 bytes).
extern const char* const kCreateTableSql;
// The database file's name inside the data folder.
extern const char* const kDatabaseFileName;
// The message of DataFolder when there is no usable home.
extern const char16_t* const kNoDataHome;
// How long a connection waits for another one's lock before a statement gives up with
// SQLITE_BUSY ("El archivo de base de datos está bloqueado.").
extern const int kBusyTimeoutMs;

// The system's folder for shared application data, without a trailing separator; the empty
// text when there is none.
UnicodeString GetCommonDataFolder();
// The longest path of qr.bd that SQLite opens here, in bytes: its VFS's longest path name less
// the 8 bytes of "-journal", as the journal's name must fit too.
std::size_t LongestDatabasePath();
// The message of DataFolder when qr.bd's path would pass LongestDatabasePath; it names the limit.
UnicodeString DataHomeTooLongText();
// <common folder>/Klemvarto/Pixmarko/ (with its trailing separator). Throws Exception
// kNoDataHome when there is no common folder, Exception DataHomeTooLongText when the folder
// is too long for qr.bd's path (or for the system); nothing is made then.
UnicodeString DataFolder();
// <data folder>qr.bd; throws as DataFolder.
UnicodeString DatabasePath();
// The file counts as present when its attributes can be read and it has the archive attribute
// (a regular file on this system).
bool DatabaseFilePresent(const UnicodeString& path);

// Opens the file into *member for one operation, installs "NOCASE" and the busy timeout
// (kBusyTimeoutMs): every connection of the program is opened here. The destructor closes
// exactly the connection it opened, once. Throws std::runtime_error with SQLite's message when
// the open fails (nothing is left open then). A guard opened while another guard on the same
// member lives opens a second connection; when the inner one ends, the member holds the outer
// connection again (never a closed one).
class TConexionSQLite {
 public:
  // kExistingFile never creates the file: a missing one fails the open.
  enum OpenMode { kCreateIfMissing, kExistingFile };
  TConexionSQLite(const std::string& path, sqlite3** member, OpenMode mode = kCreateIfMissing);
  ~TConexionSQLite();
  TConexionSQLite(const TConexionSQLite&) = delete;
  TConexionSQLite& operator=(const TConexionSQLite&) = delete;

 private:
  sqlite3** member_;
  sqlite3* previous_;
  sqlite3* db_;
};

// A prepared statement that is finalized on every way out of its scope (also when Prepare
// failed, which leaves no statement).
class Statement {
 public:
  Statement() = default;
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // sqlite3_prepare_v2 of the whole text; its result code.
  int Prepare(sqlite3* db, const char* sql);
  operator sqlite3_stmt*() const { return handle_; }

 private:
  sqlite3_stmt* handle_ = nullptr;
};

// True when the database file opens and holds no table at all (an empty file, as a first save
// that was cut short leaves it); false also when it cannot be read (locked, not a database).
bool HoldsNoTable(const std::string& path);

// The collation "NOCASE": the user's locale, letter case ignored, accents kept. Empty keys sort
// first. In the form sqlite3_create_collation takes; reads exactly length1 and length2 bytes.
int CompareNoCase(void* unused, int length1, const void* key1, int length2, const void* key2);

// The Spanish text of an SQLite primary result code; "Bien." for a code it does not know.
UnicodeString SqliteResultText(int code);

// The system's text for the last error, its closing line break included; "" for no error,
// "Error" when the system has no text for it.
UnicodeString GetLastErrorText();
