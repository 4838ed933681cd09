// FillGridRow, the browse dialog's row handler, on hostile rows: any number of columns, each
// NULL, empty, letters, huge or odd numbers, invalid UTF-8, or raw bytes, on a real browse
// dialog (over an empty database made once). Every row is listed: rows and records stay one
// to one, the grid selects the new row, the integers take their defaults unless the text is a
// plain 32-bit decimal, and a FECHA that is not a number gives Fecha 0 and an empty date cell.
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datasets/CargaDatosSQLite.h"
#include "datasets/SQLiteDB.h"
#include "symbol/TextConv.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

TFLeerSQLite* Dialog() {
  static TFLeerSQLite* dialog = [] {
    TForm_QR* form = FuzzForm();  // also points XDG_DATA_HOME at the scratch folder
    ForceDirectories(DataFolder());
    sqlite3* db = nullptr;
    sqlite3_open(WideToUtf8(DatabasePath()).c_str(), &db);
    sqlite3_exec(db, kCreateTableSql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return new TFLeerSQLite(form);
  }();
  return dialog;
}

// Texts that reach the handler's edge cases; the fuzz byte picks one or raw bytes follow.
std::optional<std::string> ColumnText(FuzzInput& in) {
  static const char* const kTexts[] = {
      "", "0", "1", "-1", "2147483647", "2147483648", "-2147483648", "-2147483649",
      "99999999999999999999999", "abc", " 12", "12 ", "+7", "0x10", "$FF", "1e3", "45123.5",
      "45123.500000", "-0.5", "0.25", "1e308", "-1e308", "1e309", "nan", "inf", "-inf",
      "2958465.999999", "2958466", "-657434", "-657435", "\xff\xfe", "\xc3", "\xed\xa0\x80",
      "caf\xc3\xa9", "\xe2\x82\xac", "1,5", "."};
  const std::uint8_t pick = in.Byte();
  if (pick < 16) return std::nullopt;
  if (pick < 200) return std::string(kTexts[pick % std::size(kTexts)]);
  std::string raw(in.Range(0, 24), '\0');
  for (char& c : raw) c = static_cast<char>(in.Range(1, 255));
  return raw;
}

// What an integer column's text must give by the rule "a whole 32-bit decimal integer, else the
// default": NULL, the empty text and any text with a character other than a digit, a sign or a
// blank give the default (so do the hexadecimal spellings "$FF" and "0x10"); "-" and decimal
// digits alone give their value, or the default outside the range. Other texts (blanks, "+")
// are left unchecked (nullopt).
std::optional<int> ExpectedInt(const std::optional<std::string>& text, int fallback) {
  if (!text || text->empty()) return fallback;
  bool plain = true;
  for (std::size_t i = 0; i < text->size(); ++i) {
    const char c = (*text)[i];
    const bool digit = c >= '0' && c <= '9';
    if (!digit && !std::strchr("-+ ", c)) return fallback;
    plain = plain && (digit || (i == 0 && c == '-'));
  }
  if (!plain) return std::nullopt;
  int value = 0;
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size()) return fallback;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TFLeerSQLite* dialog = Dialog();
  FuzzInput in(data, size);
  // A fresh listing now and then, so that the grid does not grow without end: the dialog's own
  // listing of its empty database, which starts the grid afresh as it does for the user.
  if (dialog->FNextRow > 40) dialog->LoadAll();
  const int columns = static_cast<int>(in.Range(0, 12));
  std::vector<std::optional<std::string>> texts;
  for (int i = 0; i < columns; ++i) texts.push_back(ColumnText(in));
  // Each text alone on the heap, so that a read past its end is reported.
  std::vector<std::unique_ptr<char[]>> owned;
  std::vector<char*> values;
  for (const auto& text : texts) {
    if (!text) {
      values.push_back(nullptr);
      continue;
    }
    owned.push_back(std::make_unique<char[]>(text->size() + 1));
    std::memcpy(owned.back().get(), text->c_str(), text->size() + 1);
    values.push_back(owned.back().get());
  }
  const std::size_t before = dialog->Registros.size();
  const int row = dialog->FNextRow;

  FUZZ_CHECK(FillGridRow(nullptr, columns, values.data(), nullptr) == -1);
  FUZZ_CHECK(FillGridRow(dialog, columns, values.data(), nullptr) == 0);

  FUZZ_CHECK(dialog->Registros.size() == before + 1);
  FUZZ_CHECK(dialog->FNextRow == row + 1);
  FUZZ_CHECK(dialog->StringGrid1->RowCount() == row + 1);
  FUZZ_CHECK(dialog->StringGrid1->Row() == row);
  const TDatosSimbolo& record = dialog->Registros.back();
  auto text = [&](int i) { return i < columns ? texts[i] : std::nullopt; };
  auto expectInt = [&](int column, int actual, int fallback) {
    const auto expected = column < columns ? ExpectedInt(texts[column], fallback) : fallback;
    if (expected) FUZZ_CHECK(actual == *expected);
  };
  if (columns > 0) {
    FUZZ_CHECK(record.Nombre == UTF8ToUnicodeString(values[0]));
    FUZZ_CHECK(dialog->StringGrid1->Cells(0, row) == record.Nombre);
  }
  if (columns > 1) {
    const bool libre = text(1) && *text(1) == "0";
    FUZZ_CHECK(dialog->StringGrid1->Cells(1, row) == (libre ? u"Texto libre" : u"Tarjeta de visita"));
    expectInt(1, record.Tipo, 0);
  }
  if (columns > 2) FUZZ_CHECK(record.Contenido == UTF8ToUnicodeString(values[2]));
  if (columns > 3) {
    double value = 0;
    const auto& fecha = texts[3];
    bool number = false;
    if (fecha) {
      auto [end, error] = std::from_chars(fecha->data(), fecha->data() + fecha->size(), value);
      number = error == std::errc() && end == fecha->data() + fecha->size() && std::isfinite(value);
    }
    if (number) {
      FUZZ_CHECK(record.Fecha == value);
    } else {
      FUZZ_CHECK(record.Fecha == 0);
      FUZZ_CHECK(dialog->StringGrid1->Cells(3, row).empty());
    }
  }
  const struct {
    int column;
    int TDatosSimbolo::*field;
    int fallback;
  } integers[] = {{4, &TDatosSimbolo::ColorFondo, 0xFFFFFF}, {5, &TDatosSimbolo::ColorSimbolo, 0},
                  {6, &TDatosSimbolo::NivelError, 1},        {7, &TDatosSimbolo::ModuleSize, 6},
                  {8, &TDatosSimbolo::Margen, 4}};
  for (const auto& each : integers) expectInt(each.column, record.*each.field, each.fallback);
  return 0;
}
