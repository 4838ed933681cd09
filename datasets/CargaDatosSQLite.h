// The browse dialog "Datos": lists the stored data sets by name (the program's NOCASE order),
// narrows the list while the user types into "Buscar:", deletes the selected data set
// ("Eliminar") and ends its modal run with the chosen row selected. Every listed row keeps its
// whole data set in Registros, so the caller takes the choice from memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "datasets/DataSetList.h"
#include "platform/Vcl.h"

struct sqlite3;

class TFLeerSQLite : public TForm {
 public:
  // Builds the form under owner and lists every data set. Throws the plain std::string
  // "Aún no hay datos guardados." when no database file exists, and lets the connection
  // guard's std::runtime_error pass; then no dialog exists.
  explicit TFLeerSQLite(TComponent* owner);
  ~TFLeerSQLite() override;

  TStringGrid* StringGrid1;
  TPanel* Panel1;
  TButton* Button1;
  TButton* Button2;
  TButton* Button3;
  TLabel* Label1;
  TEdit* Edit1;

  // "Eliminar": deletes the selected data set (the row of exactly the name it stored) after a
  // question, then lists again with the search text. Shows its failures itself (caption
  // "Error"), also a delete that found the row gone.
  void Button1Click(TObject* Sender);
  // A double click ends the modal run with mrOk, as "Seleccionar" does.
  void StringGrid1DblClick(TObject* Sender);
  // Every change of the search text lists again; failures shown in a box (caption "Error").
  void Edit1Change(TObject* Sender);

  // The full listing. A failed statement is shown with ShowMessage; the rows listed before it
  // stay. Throws when the connection cannot be opened.
  void LoadAll();
  // The listing of the names that contain text under LIKE ("%" and "_" keep their wildcard
  // meaning); the empty text is the full listing. Failures as LoadAll; also throws
  // std::range_error when text cannot be converted to UTF-8.
  void Filter(const UnicodeString& text);

  std::string FDBPath;  // UTF-8 path for sqlite3_open; empty when nothing is stored
  sqlite3* FDB = nullptr;
  int FNextRow = 1;  // the grid row of the next listed data set
  DataSetList Registros;  // element r-1 belongs to grid row r

 private:
  friend int FillGridRow(void*, int, char**, char**);
  void Blank();
  void StartListing();
  // Steps a listing's statement on FDB (pattern bound as its parameter, when given) and hands
  // each row to FillGridRow; SQLITE_OK, the failing result code, or SQLITE_ABORT when a row
  // could not be listed. The statement is finalized on every way out.
  int RunListing(const char* sql, const std::string* pattern);
  // A failure caught inside the row handler, raised again once SQLite has returned.
  std::exception_ptr FRowFailure;
};

// The row handler, as an sqlite3_exec callback: context the dialog, the row's column texts in
// the listing's order (null for NULL). Lists the row and appends its record; returns 0, -1 for
// a null context, 1 (stop) when listing the row failed.
int FillGridRow(void* context, int columns, char** values, char** names);

// How many helper threads SQLite's sorter may use for a listing (SQLITE_LIMIT_WORKER_THREADS):
// a long listing is mostly its sort by name, which they share out.
int ListingSortHelpers();
