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
int RunOnce(sqlite3* db, const char* sql, const std::string* boundText = nullptr) {
  Statement statement;
  int result = statement.Prepare(db, sql);
  if (result == SQLITE_OK && boundText != nullptr) {
    result = sqlite3_bind_text(statement, 1, boundText->data(),
                               static_cast<int>(boundText->size()), SQLITE_STATIC);
  }
  if (result != SQLITE_OK) return result;
  result = sqlite3_step(statement);
  return result == SQLITE_DONE ? SQLITE_OK : result;
}

// FECHA as "%f" writes it in the C locale: six decimals and a point, whatever the user's locale.
std::string FechaText(TDateTime fecha) {
  char buffer[400];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, fecha, std::chars_format::fixed, 6);
  if (error != std::errc()) return "0.000000";
  return std::string(buffer, end);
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
  const UnicodeString path = folder + u"qr.bd";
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

std::optional<long long> TFGuardarSQLite::FindStoredName() {
  const std::string name = WideToUtf8(ENombre->Text());
  TConexionSQLite connection(FDBPath, &FDB);
  Statement statement;
  // Of several names that are one under "NOCASE", the one with exactly these bytes, else the
  // one stored first: the row the question speaks of.
  int result = statement.Prepare(FDB,
                                 "SELECT rowid FROM DATOS_SIMBOLO WHERE NOMBRE = ?1 COLLATE NOCASE "
                                 "ORDER BY NOMBRE IS NOT ?1, rowid LIMIT 1");
  // Another program holding the file locked shows here already; the write then reports it
  // in the user's words.
  if (result == SQLITE_BUSY || result == SQLITE_LOCKED) return std::nullopt;
  if (result == SQLITE_OK) {
    result = sqlite3_bind_text(statement, 1, name.data(), static_cast<int>(name.size()),
                               SQLITE_STATIC);
  }
  if (result != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(FDB));
  if (sqlite3_step(statement) != SQLITE_ROW) return std::nullopt;
  return sqlite3_column_int64(statement, 0);
}

bool TFGuardarSQLite::NameExists() { return FindStoredName().has_value(); }

int TFGuardarSQLite::WriteRow(const std::string& name, std::optional<long long> replaced) {
  if (sqlite3_open(FDBPath.c_str(), &FDB) != SQLITE_OK) {
    std::string message = sqlite3_errmsg(FDB);
    sqlite3_close(FDB);
    FDB = nullptr;
    throw std::runtime_error(message);
  }
  struct Closer {
    sqlite3*& db;
    ~Closer() {
      sqlite3_close(db);
      db = nullptr;
    }
  } closer{FDB};

  const std::string fecha = FechaText(Fecha);
  // Without a row to replace, a row of exactly this name is replaced; otherwise the one row the
  // check found goes, and a second row of this name would be refused, not replaced.
  auto insert = [&](const char* verb) {
    Statement statement;
    const std::string sql = std::string(verb) +
                            " INTO DATOS_SIMBOLO (NOMBRE, TIPO, CONTENIDO, FECHA, COLOR_FONDO, "
                            "COLOR_SIMBOLO, NIVEL_ERROR, MODULE_SIZE, MARGEN) "
                            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
    int result = statement.Prepare(FDB, sql.c_str());
    auto text = [&](int index, const std::string& value) {
      if (result == SQLITE_OK) {
        result = sqlite3_bind_text(statement, index, value.data(), static_cast<int>(value.size()),
                                   SQLITE_STATIC);
      }
    };
    auto integer = [&](int index, int value) {
      if (result == SQLITE_OK) result = sqlite3_bind_int(statement, index, value);
    };
    text(1, name);
    integer(2, Tipo);
    text(3, Contenido);
    text(4, fecha);
    integer(5, ColorFondo);
    integer(6, ColorSimbolo);
    integer(7, NivelError);
    integer(8, ModuleSize);
    integer(9, Margen);
    if (result != SQLITE_OK) return result;
    result = sqlite3_step(statement);
    return result == SQLITE_DONE ? SQLITE_OK : result;
  };

  if (!replaced) return insert("INSERT OR REPLACE");

  // The user agreed to overwrite the row the check found, which may differ in letter case from
  // the name typed: that row goes and the new one comes in one transaction.
  int result = RunOnce(FDB, "BEGIN IMMEDIATE");
  if (result != SQLITE_OK) return result;
  {
    Statement remove;
    result = remove.Prepare(FDB, "DELETE FROM DATOS_SIMBOLO WHERE rowid = ?1");
    if (result == SQLITE_OK) result = sqlite3_bind_int64(remove, 1, *replaced);
    if (result == SQLITE_OK) result = sqlite3_step(remove);
    if (result == SQLITE_DONE) result = SQLITE_OK;
  }
  if (result == SQLITE_OK) result = insert("INSERT");
  if (result == SQLITE_OK) result = RunOnce(FDB, "COMMIT");
  if (result != SQLITE_OK) RunOnce(FDB, "ROLLBACK");
  return result;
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
    const std::optional<long long> stored = FindStoredName();
    if (stored &&
        MessageBoxW(Handle(),
                    u"Este nombre ya existe en la base de datos.\n¿Desea sobrescribir sus datos?",
                    u"Nombre en BD", MB_YESNO | MB_ICONQUESTION) != IDYES) {
      return;
    }
    int result = WriteRow(WideToUtf8(name), stored);
    if (result != SQLITE_OK) {
      UnicodeString text = SqliteResultText(result);
      if (result == SQLITE_CONSTRAINT) text += u"\n\nYa existe un registro con el mismo nombre.";
      MessageBoxW(Handle(), text.c_str(), u"Insertar registro", MB_OK | MB_ICONWARNING);
    }
  } catch (const std::exception& error) {
    MessageBoxW(Handle(), NarrowToUnicode(error.what()).c_str(), u"Error", MB_OK | MB_ICONERROR);
  }
}
