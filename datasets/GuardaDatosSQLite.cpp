// The save dialog's form, the database it provides, the check for a stored name and the
// write of the row.
#include "datasets/GuardaDatosSQLite.h"

#include <sqlite3.h>

#include <charconv>
#include <optional>
#include <stdexcept>

#include "datasets/SQLiteDB.h"
#include "platform/FormBuilding.h"
#include "symbol/TextConv.h"

namespace {

// Prepares and steps one statement; its result code, SQLITE_OK when the step is done.
int RunOnce(sqlite3* db, const char* sql) {
  Statement statement;
  int result = statement.Prepare(db, sql);
  if (result != SQLITE_OK) return result;
  result = sqlite3_step(statement);
  return result == SQLITE_DONE ? SQLITE_OK : result;
}

// The stored name the check found: the row the question speaks of.
struct StoredName {
  long long rowid = 0;
  std::string bytes;
};

std::optional<std::string> NameOf(const std::optional<StoredName>& found) {
  return found ? std::optional<std::string>(found->bytes) : std::nullopt;
}

// The check on an open connection: SQLITE_OK with the row whose NOMBRE equals name under
// "NOCASE" in found (of several, the one with exactly these bytes, else the one stored first),
// or none; else the result code of the step that failed (a lock past the busy timeout, a
// damaged page), never read as "not stored". Throws std::runtime_error with SQLite's message
// when the statement cannot be made (no table, not a database); a lock there is a result code.
int FindStoredName(sqlite3* db, const std::string& name, std::optional<StoredName>& found) {
  found.reset();
  Statement statement;
  int result = statement.Prepare(db,
                                 "SELECT rowid, NOMBRE FROM DATOS_SIMBOLO WHERE NOMBRE = ?1 "
                                 "COLLATE NOCASE ORDER BY NOMBRE IS NOT ?1, rowid LIMIT 1");
  if (result == SQLITE_BUSY || result == SQLITE_LOCKED) return result;
  if (result == SQLITE_OK) {
    result = sqlite3_bind_text(statement, 1, name.data(), static_cast<int>(name.size()),
                               SQLITE_STATIC);
  }
  if (result != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  result = sqlite3_step(statement);
  if (result == SQLITE_DONE) return SQLITE_OK;
  if (result != SQLITE_ROW) return result;
  const auto* text = static_cast<const char*>(sqlite3_column_blob(statement, 1));
  found = StoredName{sqlite3_column_int64(statement, 0),
                     std::string(text != nullptr ? text : "",
                                 static_cast<std::size_t>(sqlite3_column_bytes(statement, 1)))};
  return SQLITE_OK;
}

// FECHA as "%f" writes it in the C locale: six decimals and a point, whatever the user's locale.
std::string FechaText(TDateTime fecha) {
  char buffer[400];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, fecha, std::chars_format::fixed, 6);
  if (error != std::errc()) return "0.000000";
  return std::string(buffer, end);
}

// Inserts the dialog's row under name; SQLITE_OK, or the first failing result code.
int InsertRow(sqlite3* db, const TFGuardarSQLite& dialog, const std::string& name) {
  Statement statement;
  int result = statement.Prepare(db,
                                 "INSERT INTO DATOS_SIMBOLO (NOMBRE, TIPO, CONTENIDO, FECHA, "
                                 "COLOR_FONDO, COLOR_SIMBOLO, NIVEL_ERROR, MODULE_SIZE, MARGEN) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  auto text = [&](int index, const std::string& value) {
    if (result == SQLITE_OK) {
      result = sqlite3_bind_text(statement, index, value.data(), static_cast<int>(value.size()),
                                 SQLITE_STATIC);
    }
  };
  auto integer = [&](int index, int value) {
    if (result == SQLITE_OK) result = sqlite3_bind_int(statement, index, value);
  };
  const std::string fecha = FechaText(dialog.Fecha);
  text(1, name);
  integer(2, dialog.Tipo);
  text(3, dialog.Contenido);
  text(4, fecha);
  integer(5, dialog.ColorFondo);
  integer(6, dialog.ColorSimbolo);
  integer(7, dialog.NivelError);
  integer(8, dialog.ModuleSize);
  integer(9, dialog.Margen);
  if (result != SQLITE_OK) return result;
  result = sqlite3_step(statement);
  return result == SQLITE_DONE ? SQLITE_OK : result;
}

}  // namespace

TFGuardarSQLite::TFGuardarSQLite(TComponent* owner) : TForm(owner) {
  CreateComponents();
  ProvisionDatabase();
}

TFGuardarSQLite::~TFGuardarSQLite() = default;

void TFGuardarSQLite::CreateComponents() {
  SetName("FGuardarSQLite");
  SetCaption(u"Elija un nombre para este conjunto de datos: ");
  SetBorderStyle(bsSizeToolWin);
  SetPosition(poMainFormCenter);
  SetColor(clBtnFace);
  SetFont(MakeFont(u"Tahoma", -11, clBlue));
  SetClientSize(396, 294);

  BAceptar = Make<TButton>(this, "BAceptar", this, 230, 261, 75, 25);
  BAceptar->SetCaption(u"Aceptar");
  BAceptar->SetDefault(true);
  BAceptar->SetModalResult(mrOk);
  BAceptar->SetTabOrder(0);

  BCancelar = Make<TButton>(this, "BCancelar", this, 313, 261, 75, 25);
  BCancelar->SetCaption(u"Cancelar");
  BCancelar->SetModalResult(mrCancel);
  BCancelar->SetCancel(false);
  BCancelar->SetTabOrder(1);

  GroupBox1 = Make<TGroupBox>(this, "GroupBox1", this, 6, 6, 380, 243);
  GroupBox1->SetFont(MakeFont(u"Tahoma", -11, clNavy));
  GroupBox1->SetTabOrder(2);

  Label1 = Make<TLabel>(this, "Label1", GroupBox1, 15, 16, 37, 13);
  Label1->SetCaption(u"Nombre");
  Label1->SetAlignment(taRightJustify);

  ENombre = Make<TEdit>(this, "ENombre", GroupBox1, 58, 13, 143, 21);
  ENombre->SetTextHint(u"¿Nombre?");
  ENombre->SetTabOrder(0);
  Label1->SetFocusControl(ENombre);

  Memo1 = Make<TMemo>(this, "Memo1", GroupBox1, 15, 56, 346, 169);
  Memo1->SetReadOnly(true);
  Memo1->SetVerticalScrollBar(true);
  Memo1->SetFont(MakeFont(u"Segoe UI", -12, clNavy));
  Memo1->SetTabOrder(1);

  BAceptar->OnClick = [this](TObject* sender) { BAceptarClick(sender); };
}

void TFGuardarSQLite::ProvisionDatabase() {
  const UnicodeString folder = DataFolder();
  const UnicodeString path = folder + NarrowToUnicode(kDatabaseFileName);
  // The folder's bytes as the system gave them (the same as UTF-8 for a folder that is UTF-8).
  FDBPath = UnicodeToSystemNarrow(path);
  // A file without any table (a first save cut short leaves it empty) is made as a new one is.
  if (DatabaseFilePresent(path) && !HoldsNoTable(FDBPath)) return;
  if (!ForceDirectories(folder)) {
    throw Exception(u"Error de acceso al directorio de datos:\n" + folder + u"\n\n" +
                    GetLastErrorText());
  }
  TConexionSQLite connection(FDBPath, &FDB);
  int result = sqlite3_exec(FDB, kCreateTableSql, nullptr, nullptr, nullptr);
  if (result != SQLITE_OK) {
    throw Exception(u"Error en TFGuardarSQLite: " + SqliteResultText(result));
  }
}

bool TFGuardarSQLite::NameExists() {
  std::optional<std::string> stored;
  const int result = CheckName(WideToUtf8(ENombre->Text()), stored);
  if (result != SQLITE_OK) throw std::runtime_error(WideToUtf8(SqliteResultText(result)));
  return stored.has_value();
}

int TFGuardarSQLite::CheckName(const std::string& name, std::optional<std::string>& stored) {
  TConexionSQLite connection(FDBPath, &FDB);
  std::optional<StoredName> found;
  const int result = FindStoredName(FDB, name, found);
  stored = NameOf(found);
  return result;
}

bool TFGuardarSQLite::OverwriteAgreed() {
  return MessageBoxW(Handle(),
                     u"Este nombre ya existe en la base de datos.\n¿Desea sobrescribir sus datos?",
                     u"Nombre en BD", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

int TFGuardarSQLite::WriteRow(const std::string& name, std::optional<std::string>& asked,
                              bool& written) {
  written = false;
  // The check needs the program's "NOCASE", so the write's connection is a guard's too.
  TConexionSQLite connection(FDBPath, &FDB);
  // The write lock from the start: what the check sees here stays so until the commit. (An
  // exception leaves with the transaction open; closing the connection rolls it back.)
  int result = RunOnce(FDB, "BEGIN IMMEDIATE");
  if (result != SQLITE_OK) return result;
  std::optional<StoredName> found;
  result = FindStoredName(FDB, name, found);
  if (result == SQLITE_OK && NameOf(found) != asked) {
    // Another program stored, replaced or deleted the name since the user was asked.
    asked = NameOf(found);
    RunOnce(FDB, "ROLLBACK");
    return SQLITE_OK;
  }
  // The row the user agreed to overwrite may differ in letter case from the name typed: that
  // row goes and the new one comes.
  if (result == SQLITE_OK && found) {
    Statement remove;
    result = remove.Prepare(FDB, "DELETE FROM DATOS_SIMBOLO WHERE rowid = ?1");
    if (result == SQLITE_OK) result = sqlite3_bind_int64(remove, 1, found->rowid);
    if (result == SQLITE_OK) result = sqlite3_step(remove);
    if (result == SQLITE_DONE) result = SQLITE_OK;
  }
  if (result == SQLITE_OK) result = InsertRow(FDB, *this, name);
  if (result == SQLITE_OK) result = RunOnce(FDB, "COMMIT");
  if (result != SQLITE_OK) {
    RunOnce(FDB, "ROLLBACK");
    return result;
  }
  written = true;
  return SQLITE_OK;
}

void TFGuardarSQLite::BAceptarClick(TObject*) {
  try {
    if (Contenido.empty()) return;
    const UnicodeString name = ENombre->Text();
    if (name.empty()) {
      MessageBoxW(Handle(), u"Debe elegir un nombre para estos datos.", u"Guardar datos",
                  MB_OK | MB_ICONWARNING);
      ENombre->SetFocus();
      SetModalResult(mrNone);
      return;
    }
    const std::string utf8 = WideToUtf8(name);
    std::optional<std::string> stored;
    int result = CheckName(utf8, stored);
    // Each round either writes, fails, or found the table changed since the question and asks
    // (or, the name gone, writes) again.
    bool written = false;
    while (result == SQLITE_OK && !written) {
      if (stored && !OverwriteAgreed()) return;
      result = WriteRow(utf8, stored, written);
    }
    if (result != SQLITE_OK) {
      UnicodeString text = SqliteResultText(result);
      if (result == SQLITE_CONSTRAINT) text += u"\n\nYa existe un registro con el mismo nombre.";
      MessageBoxW(Handle(), text.c_str(), u"Insertar registro", MB_OK | MB_ICONWARNING);
    }
  } catch (const std::exception& error) {
    MessageBoxW(Handle(), NarrowToUnicode(error.what()).c_str(), u"Error", MB_OK | MB_ICONERROR);
  }
}
