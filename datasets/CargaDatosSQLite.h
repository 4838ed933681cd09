// The browse dialog "Datos": lists the stored data sets by name (the program's NOCASE order),
// narrows the list while the user types into "Buscar:", deletes the selected data set
// ("Eliminar") and ends its modal run with the chosen row selected. Every listed row keeps its
// whole data set in Registros, so the caller takes the choice from memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Vcl.h"

struct sqlite3;

// One stored data set as the dialog keeps it. The integer fields hold the defaults that a
// column text which is not an integer gives.
struct TDatosSimbolo {
  UnicodeString Nombre;
  int Tipo = 0;  // 0 free text, 1 business card
  UnicodeString Contenido;
  TDateTime Fecha = 0;
  int ColorFondo = 0xFFFFFF;
  int ColorSimbolo = 0;
  int NivelError = 1;
  int ModuleSize = 6;
  int Margen = 4;
};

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
  std::vector<TDatosSimbolo> Registros;  // element r-1 belongs to grid row r

  // A row's NOMBRE exactly as stored: its bytes, and whether SQLite holds it as a BLOB.
  struct StoredName {
    std::string bytes;
    bool blob = false;
  };

 private:
  friend int FillGridRow(void*, int, char**, char**);
  void Blank();
  void StartListing();
  // Steps a listing's statement on FDB (pattern bound as its parameter, when given) and hands
  // each row to FillGridRow; SQLITE_OK, the failing result code, or SQLITE_ABORT when a row
  // could not be listed. The statement is finalized on every way out.
  int RunListing(const char* sql, const std::string* pattern);
  // The names of the listed rows as stored, by record index, for the delete: only those whose
  // text does not give their bytes back (a NUL inside, bytes that are not UTF-8, a BLOB).
  std::unordered_map<std::size_t, StoredName> FStoredNames;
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
