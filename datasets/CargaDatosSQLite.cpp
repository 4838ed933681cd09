// The browse dialog: its form, the listing and search of the stored data sets, and the delete.
#include "datasets/CargaDatosSQLite.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "datasets/SQLiteDB.h"
#include "platform/FormBuilding.h"
#include "symbol/TextConv.h"

namespace {

const char* const kSelectAll =
    "SELECT NOMBRE, TIPO, CONTENIDO, FECHA, COLOR_FONDO, COLOR_SIMBOLO, NIVEL_ERROR, "
    "MODULE_SIZE, MARGEN FROM DATOS_SIMBOLO ORDER BY NOMBRE COLLATE NOCASE";
const char* const kSearch =
    "SELECT NOMBRE, TIPO, CONTENIDO, FECHA, COLOR_FONDO, COLOR_SIMBOLO, NIVEL_ERROR, "
    "MODULE_SIZE, MARGEN FROM DATOS_SIMBOLO WHERE NOMBRE LIKE ? ORDER BY NOMBRE COLLATE NOCASE";
const char* const kDeleteByName = "DELETE FROM DATOS_SIMBOLO WHERE NOMBRE = ?";
constexpr int kColumns = 9;

const UnicodeString kEmpty;
const UnicodeString kNothingDeleted =
    u"No se eliminó ningún registro: el nombre ya no está en la base de datos.";
const UnicodeString kTextoLibre = u"Texto libre";
const UnicodeString kTarjeta = u"Tarjeta de visita";

// The dates the run-time library can show end with the year 9999; a later moment gets an
// empty date cell.
constexpr TDateTime kMaxShownDate = 2958466.0;

// A column's integer: the whole text a 32-bit signed decimal integer (leading blanks and a sign
// allowed, as the run-time library reads one), else the column's default. Hexadecimal
// spellings ("$FF", "0x2") are no integers here: SQLite writes every integer in decimal.
int ColumnInt(const char* text, int fallback) {
  if (text == nullptr) return fallback;
  while (*text == ' ') ++text;
  if (*text == '+' && text[1] != '-') ++text;
  const char* end = text + std::strlen(text);
  int value = 0;
  auto [stop, error] = std::from_chars(text, end, value);
  return error == std::errc() && stop == end ? value : fallback;
}

// FECHA's text as SQLite writes a number: a point as decimal separator whatever the locale.
// Empty when the whole text is not a finite number.
std::optional<TDateTime> ColumnMoment(const char* text) {
  if (text == nullptr) return std::nullopt;
  const char* end = text + std::strlen(text);
  double value = 0;
  auto [stop, error] = std::from_chars(text, end, value);
  if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The date text of a moment: a value below 1 the time alone (as the run-time library counts
// it, the fraction's distance from midnight: -1.25 is 6:00:00), a whole value the date alone,
// any other the date and the time.
UnicodeString MomentText(TDateTime value) {
  if (value < 1) return TimeToStr(value);  // empty for a moment too far to count
  if (value >= kMaxShownDate) return {};
  return value == std::floor(value) ? DateToStr(value) : DateTimeToStr(value);
}

// The grid's columns read the listed records: element row-1 of Registros belongs to grid row
// row; a row without a record (blanked, or not yet listed) reads empty.
template <void (*Make)(const DataSetList&, std::size_t, UnicodeString&)>
void MakeRecordText(void* dialog, int row, UnicodeString& text) {
  const DataSetList& records = static_cast<TFLeerSQLite*>(dialog)->Registros;
  const auto index = static_cast<std::size_t>(row - 1);
  if (row >= 1 && index < records.size()) Make(records, index, text);
  else text.clear();
}

void NameText(const DataSetList& records, std::size_t i, UnicodeString& text) {
  records.Nombre(i, text);
}

// The type cell: "Texto libre" for a TIPO of exactly "0", which is what a Tipo of 0 comes from
// but for the odd texts the row handler sets by themselves.
void TypeText(const DataSetList& records, std::size_t i, UnicodeString& text) {
  text = records.Tipo(i) == 0 ? kTextoLibre : kTarjeta;
}

void ContentText(const DataSetList& records, std::size_t i, UnicodeString& text) {
  records.Contenido(i, text);
}

// The date cell, from Fecha; a FECHA that is no number gets its empty cell from the row handler.
void MomentCellText(const DataSetList& records, std::size_t i, UnicodeString& text) {
  text = MomentText(records.Fecha(i));
}

// A column's text as its bytes up to the first NUL; none for NULL.
std::string_view ColumnBytes(const char* text) {
  return text != nullptr ? std::string_view(text) : std::string_view();
}

void ShowErrorBox(TFLeerSQLite* dialog, const UnicodeString& text) {
  MessageBoxW(dialog->Handle(), text.c_str(), u"Error", MB_OK | MB_ICONERROR);
}

TButton* MakeButton(TFLeerSQLite* form, const char* name, const UnicodeString& caption,
                    int left, TModalResult result) {
  TButton* button = Make<TButton>(form, name, form);
  button->SetCaption(caption);
  button->SetBounds(left, 296, 75, 25);
  button->SetModalResult(result);
  return button;
}

// A row's NOMBRE exactly as stored: its bytes, and whether SQLite holds it as a BLOB.
struct StoredName {
  std::string bytes;
  bool blob = false;
};

// Binds a name exactly as it was stored: its bytes, as a text or as a BLOB.
int BindStoredName(sqlite3_stmt* statement, int index, const StoredName& name) {
  const int size = static_cast<int>(name.bytes.size());
  return name.blob ? sqlite3_bind_blob(statement, index, name.bytes.data(), size, SQLITE_STATIC)
                   : sqlite3_bind_text(statement, index, name.bytes.data(), size, SQLITE_STATIC);
}

// Deletes the row whose NOMBRE is exactly this stored value. SQLITE_DONE on success, with the
// number of rows removed in removed, else the first failing result code.
int DeleteByName(sqlite3* db, const StoredName& name, int& removed) {
  Statement statement;
  int result = statement.Prepare(db, kDeleteByName);
  if (result == SQLITE_OK) result = BindStoredName(statement, 1, name);
  if (result == SQLITE_OK) result = sqlite3_step(statement);
  removed = result == SQLITE_DONE ? sqlite3_changes(db) : 0;
  return result;
}

}  // namespace

// One core of the machine stays with the program; more than four gained nothing over a
// million rows.
int ListingSortHelpers() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::min(cores > 1 ? cores - 1 : 0u, 4u));
}

int TFLeerSQLite::RunListing(const char* sql, const std::string* pattern) {
  sqlite3_limit(FDB, SQLITE_LIMIT_WORKER_THREADS, ListingSortHelpers());
  Statement statement;
  int result = statement.Prepare(FDB, sql);
  if (result == SQLITE_OK && pattern != nullptr) {
    result = sqlite3_bind_text(statement, 1, pattern->data(), static_cast<int>(pattern->size()),
                               SQLITE_STATIC);
  }
  if (result == SQLITE_OK) {
    const char* texts[kColumns];
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
      // Asked before the text is read, which turns a BLOB into a text.
      const bool blob = sqlite3_column_type(statement, 0) == SQLITE_BLOB;
      for (int i = 0; i < kColumns; ++i) {
        texts[i] = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
      }
      if (FillGridRow(this, kColumns, const_cast<char**>(texts), nullptr) != 0) {
        result = SQLITE_ABORT;
        break;
      }
      // The row handler sees the name up to its first NUL; the record and the delete keep
      // every byte, and whether it is a BLOB.
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, 0));
      if (blob || (texts[0] != nullptr && size != std::strlen(texts[0]))) {
        try {
          Registros.SetLastName(std::string_view(texts[0], size), blob);
        } catch (...) {
          FRowFailure = std::current_exception();
          result = SQLITE_ABORT;
          break;
        }
      }
    }
    if (result == SQLITE_DONE) result = SQLITE_OK;
  }
  return result;
}

TFLeerSQLite::TFLeerSQLite(TComponent* owner) : TForm(owner) {
  SetName("FLeerSQLite");
  SetCaption(u"Datos");
  SetBorderStyle(bsToolWindow);
  SetPosition(poMainFormCenter);
  SetFont(MakeFont(u"Segoe UI", -12));
  SetClientSize(691, 332);

  // The grid comes first so that it leads the tab order; it takes its place below the panel
  // by its bounds, as the form does not change size.
  StringGrid1 = Make<TStringGrid>(this, "StringGrid1", this);
  StringGrid1->SetBounds(0, 34, 691, 249);
  StringGrid1->SetColCount(4);
  StringGrid1->SetRowCount(5);
  StringGrid1->SetDefaultRowHeight(24);
  const int widths[] = {148, 93, 293, 147};
  for (int c = 0; c < 4; ++c) StringGrid1->SetColWidth(c, widths[c]);
  StringGrid1->SetAccessibleName(u"Registros guardados");

  Panel1 = Make<TPanel>(this, "Panel1", this);
  Panel1->SetBounds(0, 0, 691, 34);
  Panel1->SetAlign(alTop);
  Panel1->SetBevelNone();
  Panel1->SetCaption(u"Registros guardados");
  Label1 = Make<TLabel>(this, "Label1", Panel1);
  Label1->SetCaption(u"Buscar:");
  Label1->SetBounds(24, 10, 38, 15);
  Edit1 = Make<TEdit>(this, "Edit1", Panel1);
  Edit1->SetBounds(66, 7, 121, 23);
  Label1->SetFocusControl(Edit1);

  Button1 = MakeButton(this, "Button1", u"Eliminar", 432, mrNone);
  Button2 = MakeButton(this, "Button2", u"Cancelar", 513, mrCancel);
  Button3 = MakeButton(this, "Button3", u"Seleccionar", 594, mrOk);
  Button3->SetDefault(true);

  Edit1->OnChange = [this](TObject* sender) { Edit1Change(sender); };
  StringGrid1->OnDblClick = [this](TObject* sender) { StringGrid1DblClick(sender); };
  Button1->OnClick = [this](TObject* sender) { Button1Click(sender); };

  const UnicodeString path = DatabasePath();
  if (!DatabaseFilePresent(path)) throw std::string("Aún no hay datos guardados.");
  // The folder's bytes as the system gave them (the same as UTF-8 for a folder that is UTF-8).
  FDBPath = UnicodeToSystemNarrow(path);
  const char16_t* headers[] = {u"Nombre", u"Tipo", u"Contenido.", u"Fecha"};
  for (int c = 0; c < 4; ++c) StringGrid1->SetCells(c, 0, headers[c]);
  LoadAll();
}

TFLeerSQLite::~TFLeerSQLite() {
  // The handlers use the members released here; no event may reach them while the form goes.
  Edit1->OnChange = nullptr;
  StringGrid1->OnDblClick = nullptr;
  Button1->OnClick = nullptr;
  // The grid outlives Registros, from which its columns read.
  for (int c = 0; c < StringGrid1->ColCount(); ++c) StringGrid1->SetColumnCells(c, nullptr, nullptr);
}

void TFLeerSQLite::Blank() {
  // Every cell below the header: the columns read the records, which the listing empties, and
  // binding them again drops the texts set in them.
  StringGrid1->SetColumnCells(0, MakeRecordText<NameText>, this);
  StringGrid1->SetColumnCells(1, MakeRecordText<TypeText>, this);
  StringGrid1->SetColumnCells(2, MakeRecordText<ContentText>, this);
  StringGrid1->SetColumnCells(3, MakeRecordText<MomentCellText>, this);
}

void TFLeerSQLite::StartListing() {
  Blank();
  Registros.clear();
  FNextRow = 1;
  FRowFailure = nullptr;
}

void TFLeerSQLite::LoadAll() {
  StartListing();
  int result;
  {
    // Listing never makes a database: a file deleted meanwhile stays deleted.
    TConexionSQLite connection(FDBPath, &FDB, TConexionSQLite::kExistingFile);
    result = RunListing(kSelectAll, nullptr);
  }
  if (FRowFailure) std::rethrow_exception(std::exchange(FRowFailure, nullptr));
  if (result != SQLITE_OK) ShowMessage(SqliteResultText(result));
}

void TFLeerSQLite::Filter(const UnicodeString& text) {
  if (text.empty()) {
    LoadAll();
    return;
  }
  StartListing();
  const std::string pattern = "%" + WideToUtf8(text) + "%";
  int result;
  {
    TConexionSQLite connection(FDBPath, &FDB, TConexionSQLite::kExistingFile);
    result = RunListing(kSearch, &pattern);
  }
  if (FRowFailure) std::rethrow_exception(std::exchange(FRowFailure, nullptr));
  if (result != SQLITE_OK) ShowMessage(SqliteResultText(result));
}

int FillGridRow(void* context, int columns, char** values, char** /*names*/) {
  if (context == nullptr) return -1;
  auto* dialog = static_cast<TFLeerSQLite*>(context);
  TStringGrid* grid = dialog->StringGrid1;
  const int row = dialog->FNextRow;
  // Nothing may unwind through SQLite: a failure stops the listing and is raised again by the
  // listing once the statement is finalized.
  try {
    // The numbers; the two texts are kept as their bytes.
    TDatosSimbolo record;
    std::string_view name, content;
    for (int i = 0; i < columns && i < kColumns; ++i) {
      const char* text = values[i];
      switch (i) {
        // The grid's columns read the name, type, content and date from the record, when
        // shown (most rows of a long listing never are).
        case 0: name = ColumnBytes(text); break;
        case 1:
          record.Tipo = ColumnInt(text, 0);
          // The odd texts whose Tipo does not tell the cell ("00" is 0 and a business card).
          if ((text != nullptr && std::strcmp(text, "0") == 0) != (record.Tipo == 0)) {
            grid->SetCells(1, row, record.Tipo == 0 ? kTarjeta : kTextoLibre);
          }
          break;
        case 2: content = ColumnBytes(text); break;
        case 3:
          // A text that is not a number (only other software writes one) lists with no date.
          if (std::optional<TDateTime> moment = ColumnMoment(text)) {
            record.Fecha = *moment;
          } else {
            grid->SetCells(3, row, kEmpty);
          }
          break;
        case 4: record.ColorFondo = ColumnInt(text, 0xFFFFFF); break;
        case 5: record.ColorSimbolo = ColumnInt(text, 0); break;
        case 6: record.NivelError = ColumnInt(text, 1); break;
        case 7: record.ModuleSize = ColumnInt(text, 6); break;
        case 8: record.Margen = ColumnInt(text, 4); break;
      }
    }
    dialog->Registros.Append(record, name, content);
    dialog->FNextRow = row + 1;
    grid->SetRowCount(row + 1);
    grid->SetRow(row);
    return 0;
  } catch (...) {
    // A row without its record is not listed: rows and records stay one to one.
    for (int c = 0; c < grid->ColCount(); ++c) grid->SetCells(c, row, kEmpty);
    dialog->FRowFailure = std::current_exception();
    return 1;
  }
}

void TFLeerSQLite::Edit1Change(TObject* /*Sender*/) {
  try {
    Filter(Edit1->Text());
  } catch (const Exception& e) {
    ShowErrorBox(this, e.Message());
  } catch (const std::exception& e) {
    ShowErrorBox(this, NarrowToUnicode(e.what()));
  }
}

void TFLeerSQLite::StringGrid1DblClick(TObject* /*Sender*/) { SetModalResult(mrOk); }

void TFLeerSQLite::Button1Click(TObject* /*Sender*/) {
  // A copy: the refresh rewrites the cell.
  const int row = StringGrid1->Row();
  const UnicodeString name = StringGrid1->Cells(0, row);
  if (name.empty()) return;
  const UnicodeString question =
      u"Está por eliminar los datos correspondientes a\n" + name + u"\n\n¿Continúa?";
  if (MessageBoxW(Handle(), question.c_str(), u"Eliminar", MB_ICONQUESTION | MB_YESNO) != IDYES) {
    return;
  }
  // Shown once the click's connections are closed.
  std::optional<UnicodeString> failure;
  try {
    // The name exactly as the row held it: its text may not give those bytes back (a NUL,
    // bytes that are not UTF-8, a BLOB).
    const auto index = static_cast<std::size_t>(row - 1);
    const StoredName stored =
        index < Registros.size()
            ? StoredName{std::string(Registros.NameBytes(index)), Registros.NameIsBlob(index)}
            : StoredName{WideToUtf8(name), false};
    TConexionSQLite connection(FDBPath, &FDB, TConexionSQLite::kExistingFile);
    int removed = 0;
    const int result = DeleteByName(FDB, stored, removed);
    if (result == SQLITE_DONE) {
      // The refresh opens and closes a connection of its own inside this one's span.
      Filter(Edit1->Text());
      if (removed == 0) failure = kNothingDeleted;
    } else {
      failure = SqliteResultText(result);
    }
  } catch (const Exception& e) {
    failure = e.Message();
  } catch (const std::exception& e) {
    failure = NarrowToUnicode(e.what());
  }
  if (failure) ShowErrorBox(this, *failure);
}
