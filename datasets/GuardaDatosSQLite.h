// The save dialog: the user names the data set that the main window has just encoded, and
// "Aceptar" stores it as one row of DATOS_SIMBOLO (asking first when the name is stored).
#pragma once

#include <optional>
#include <string>

#include "platform/Vcl.h"

struct sqlite3;

class TFGuardarSQLite : public TForm {
 public:
  // Builds the form and provisions the database: when qr.bd is absent, creates the data
  // folder, the file and the table. Throws Exception "Error de acceso al directorio de
  // datos:..." when the folder cannot be made, Exception "Error en TFGuardarSQLite: <text>"
  // when the table cannot be made, std::runtime_error with SQLite's message when the file
  // cannot be opened. Leaves no connection open.
  explicit TFGuardarSQLite(TComponent* owner);
  ~TFGuardarSQLite() override;

  // Components of the form, in the order the form declares them.
  TButton* BAceptar;
  TButton* BCancelar;
  TGroupBox* GroupBox1;
  TLabel* Label1;
  TEdit* ENombre;
  TMemo* Memo1;

  // "Aceptar": checks the name, asks before a stored name is replaced, writes the row. Shows
  // every failure itself; stays open (ModalResult 0) only when the name is empty. A check that
  // fails (a lock held past the busy timeout, a damaged file) is shown and writes nothing; the
  // write's own transaction looks again, and a name stored, replaced or deleted by another
  // program since the question is asked about afresh: no row goes that the user was not asked
  // about.
  void BAceptarClick(TObject* Sender);
  // True when a row's NOMBRE equals ENombre's text under "NOCASE". Throws std::runtime_error
  // when the check cannot be made: SQLite's message when the database cannot be opened or the
  // table is missing, the Spanish text of the result code when its step fails (a lock, a
  // damaged file).
  bool NameExists();

  sqlite3* FDB = nullptr;  // the connection of the operation in progress, else null
  std::string FDBPath;     // qr.bd's path in UTF-8

  // What the caller fills in before ShowModal (the dialog only reads them).
  int Tipo = 0;
  std::string Contenido;
  TDateTime Fecha = 0;
  int ColorFondo = 0;
  int ColorSimbolo = 0;
  int NivelError = 0;
  int ModuleSize = 0;
  int Margen = 0;

 private:
  void CreateComponents();
  void ProvisionDatabase();
  // The check on a connection of its own: SQLITE_OK with the stored name found (or none) in
  // stored, else the failing step's result code. Throws as NameExists does for no table.
  int CheckName(const std::string& name, std::optional<std::string>& stored);
  // The question whether to overwrite the stored name; true for "Sí".
  bool OverwriteAgreed();
  // One transaction on a connection of its own: looks for the name again, and when it finds
  // what the user was asked about (asked: the stored name, or none), that row goes and the new
  // one comes. Otherwise nothing is written and asked holds what is stored now. Returns the
  // first failing SQLite result code (written false), or SQLITE_OK. Throws std::runtime_error
  // when the file cannot be opened or the table is missing.
  int WriteRow(const std::string& name, std::optional<std::string>& asked, bool& written);
};
