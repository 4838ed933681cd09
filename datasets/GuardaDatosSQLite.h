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
  // every failure itself; stays open (ModalResult 0) only when the name is empty.
  void BAceptarClick(TObject* Sender);
  // True when a row's NOMBRE equals ENombre's text under "NOCASE". Throws std::runtime_error
  // (SQLite's message) when the database cannot be opened or the table is missing; a locked
  // database counts as "not stored", so the write that follows reports the lock.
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
  // NameExists's check, with the rowid of the one row it found (the name's own bytes first).
  std::optional<long long> FindStoredName();
  // The row written on a connection of its own; returns the first failing SQLite result
  // code, or SQLITE_OK. With replaced, exactly that row goes in the same transaction. Throws
  // std::runtime_error when the file cannot be opened.
  int WriteRow(const std::string& name, std::optional<long long> replaced);
};
