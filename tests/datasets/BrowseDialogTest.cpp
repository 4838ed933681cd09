// The browse dialog on a real database file: the listing, the search, the read-back of each
// column and the failures it shows itself.
#include <algorithm>
#include <clocale>
#include <set>

#include "tests/datasets/BrowseFixture.h"
#include "tests/support/TableRows.h"

namespace browsetest {
namespace {

using Names = std::vector<std::string>;

// Takes its argument by value and sorts it in byte order. Tests wrap both sides in it when they
// check which names are listed, because the dialog's own order follows the collator.
Names Sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

// BrowseDataHome points XDG_DATA_HOME at a scratch folder for each test and restores it
// afterwards. DbFile() lies inside that folder.
class BrowseDialog : public BrowseDataHome {};

TEST_F(BrowseDialog, OpensAsDesigned) {
  MakeDatabase();
  TFLeerSQLite dialog(Application);
  EXPECT_EQ(dialog.Caption(), u"Datos");
  EXPECT_EQ(FindByName<TButton>(dialog, "Button1")->Caption(), u"Eliminar");
  EXPECT_EQ(FindByName<TButton>(dialog, "Button1")->ModalResult(), mrNone);
  EXPECT_EQ(FindByName<TButton>(dialog, "Button2")->Caption(), u"Cancelar");
  EXPECT_EQ(FindByName<TButton>(dialog, "Button2")->ModalResult(), mrCancel);
  EXPECT_EQ(FindByName<TButton>(dialog, "Button3")->Caption(), u"Seleccionar");
  EXPECT_EQ(FindByName<TButton>(dialog, "Button3")->ModalResult(), mrOk);
  // Button3 is both the default button and the one whose modal result is mrOk, so Enter chooses a
  // row.
  EXPECT_EQ(dialog.DefaultButton(), dialog.Button3);
  EXPECT_EQ(FindByName<TLabel>(dialog, "Label1")->Caption(), u"Buscar:");
  EXPECT_EQ(FindByName<TPanel>(dialog, "Panel1")->Caption(), u"Registros guardados");
  EXPECT_EQ(FindByName<TEdit>(dialog, "Edit1")->Text(), u"");
  const TStringGrid& grid = *FindByName<TStringGrid>(dialog, "StringGrid1");
  EXPECT_EQ(grid.ColCount(), 4);
  const UnicodeString headers[] = {u"Nombre", u"Tipo", u"Contenido.", u"Fecha"};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(grid.Cells(c, 0), headers[c]);
  // An empty table: the header and four blank rows, nothing to choose.
  EXPECT_EQ(grid.RowCount(), 5);
  // For no listed names, Listed still checks that FNextRow is 1, that Registros is empty and that
  // every row below the header is blank.
  EXPECT_TRUE(Listed(dialog).empty());
  // OpenConnections counts this process's descriptors that link to DbFile(). Zero means the dialog
  // closed its connection once the listing was done.
  EXPECT_EQ(OpenConnections(), 0);
}

TEST_F(BrowseDialog, ListsByNameIgnoringCaseButNotAccents) {
  MakeDatabase();
  StoreNames({"beta", "ÁRBOL", "Alfa", "árbol", "arbol", "ALFAX", "Gamma"});
  TFLeerSQLite dialog(Application);
  Names names = Listed(dialog);
  ASSERT_EQ(names.size(), 7u);
  // Where the accented names go depends on the user's locale; the rest does not.
  Names ascii;
  // A UTF-8 lead byte of an accented letter is at least 0x80, so this keeps only the names that
  // begin with an ASCII character, whose order does not depend on the locale.
  std::copy_if(names.begin(), names.end(), std::back_inserter(ascii),
               [](const std::string& name) { return static_cast<unsigned char>(name[0]) < 0x80; });
  // The order ignores case: "Alfa" is a prefix of "ALFAX", so it comes first, and "arbol" falls
  // between the A and B names.
  EXPECT_EQ(ascii, (Names{"Alfa", "ALFAX", "arbol", "beta", "Gamma"}));
  auto upper = std::find(names.begin(), names.end(), "ÁRBOL");
  auto lower = std::find(names.begin(), names.end(), "árbol");
  EXPECT_EQ(std::abs(upper - lower), 1) << "the two spellings of one name sort together";
  // A search keeps the same order.
  FindByName<TEdit>(dialog, "Edit1")->UserTypes(u"RB");
  Names found = Listed(dialog);
  EXPECT_EQ(found.size(), 3u);
  EXPECT_EQ(std::abs(std::find(found.begin(), found.end(), "ÁRBOL") -
                     std::find(found.begin(), found.end(), "árbol")),
            1);
  // prompter records every box shown, so an empty list means no error reached the user.
  EXPECT_TRUE(prompter.boxes.empty());
  EXPECT_EQ(OpenConnections(), 0);
}

TEST_F(BrowseDialog, SearchMatchesNamesUnderLike) {
  MakeDatabase();
  const Names all = {"abc",       "a-c",       "Mixto ABC", "100% algodón",
                     "O'Brien",   "dice \"hola\"", "MAYÚSCULA", "ñandú"};
  StoreNames(all);
  struct Case {
    const char16_t* text;
    Names expected;
  };
  // Each case is checked by which names come back, not by order. A quote or a double quote must
  // match literally, with no SQL error (checked at the end). "0%a" matches "100% algodón" through
  // 0, anything, then a.
  const Case cases[] = {
      {u"a_c", {"a-c", "abc", "Mixto ABC"}},  // "_" is any one character
      {u"%", all},                             // a lone "%" lists everything
      {u"0%a", {"100% algodón"}},
      {u"'", {"O'Brien"}},
      {u"\"", {"dice \"hola\""}},
      {u"o'b", {"O'Brien"}},
      {u"abc", {"abc", "Mixto ABC"}},  // ASCII letters match in either case
      {u"ABC", {"abc", "Mixto ABC"}},
      {u"ú", {"ñandú"}},  // accented letters only in the case typed
      {u"Ú", {"MAYÚSCULA"}},
      {u" ", {"100% algodón", "Mixto ABC", "dice \"hola\""}},
      {u"zzz", {}},
  };
  TFLeerSQLite dialog(Application);
  TEdit* search = FindByName<TEdit>(dialog, "Edit1");
  ForEachRow(cases, [&](const Case& c) {
    search->UserTypes(c.text);
    // U8(c.text) names the failing case in the report.
    EXPECT_EQ(Sorted(Listed(dialog)), Sorted(c.expected)) << U8(c.text);
  });
  EXPECT_TRUE(prompter.boxes.empty()) << "no SQL error for any text";
  EXPECT_EQ(OpenConnections(), 0);
}

TEST_F(BrowseDialog, RowsAndRecordsStayOneToOneAcrossSearches) {
  MakeDatabase();
  StoreNames({"uno", "dos", "tres", "cuatro", "cinco", "seis"});
  TFLeerSQLite dialog(Application);
  TEdit* search = FindByName<TEdit>(dialog, "Edit1");
  const Names everything = {"cinco", "cuatro", "dos", "seis", "tres", "uno"};
  EXPECT_EQ(Listed(dialog), everything);

  search->UserTypes(u"s");
  // Only dos, seis and tres contain an s, so RowCount is the header plus three rows: 4.
  EXPECT_EQ(Listed(dialog), (Names{"dos", "seis", "tres"}));
  EXPECT_EQ(dialog.StringGrid1->RowCount(), 4);

  // No match: every row blank, the row count and the selection as they were.
  search->UserTypes(u"sx");
  EXPECT_TRUE(Listed(dialog).empty());
  // An empty result does not shrink the grid. It keeps RowCount 4 and the previous selection, row
  // 3, while Listed checks that all four rows are blank.
  EXPECT_EQ(dialog.StringGrid1->RowCount(), 4);
  EXPECT_EQ(dialog.StringGrid1->Row(), 3);

  search->UserTypes(u"");
  EXPECT_EQ(Listed(dialog), everything);
  EXPECT_TRUE(prompter.boxes.empty());
}

// Long enough that the sort by name spills into several sorted runs, which SQLite's helper
// threads sort and merge: every row comes back once, whole, in the collator's order.
TEST_F(BrowseDialog, ALongListingKeepsEveryRowWholeAndInOrder) {
  MakeDatabase();
  const char* const words[] = {"ana", "Ana", "ÁNGEL", "peña", "Pena", "café", "CAFE", "zoë",
                               "Über", "uber", "ñu", "Nube", "e-mail", "Email", "10", "9"};
  Names names;
  sqlite3* db = nullptr;
  // The rows are written directly through sqlite3 inside one transaction, so that 20000 inserts
  // stay fast.
  ASSERT_EQ(sqlite3_open(DbFile().c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO DATOS_SIMBOLO VALUES (?1, 0, ?2, 45000.5, 0, 0, 1, 6, 4)",
                     -1, &insert, nullptr);
  for (int i = 0; i < 20000; ++i) {
    // For example, i = 20 gives words[4] "Pena", words[(20/7)%16] = words[2] "ÁNGEL" and 20 % 4999
    // = 20, so the name is "Pena ÁNGEL 20". Names may repeat, which the sorted comparison below
    // counts.
    const std::string name = std::string(words[i % std::size(words)]) + " " +
                             words[(i / 7) % std::size(words)] + " " + std::to_string(i % 4999);
    // The content is derived from its own name. The later check ties each record's content back to
    // its name, which catches rows whose columns were mixed between records.
    const std::string content = "contenido de " + name + std::string(300, '.');
    sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, content.c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_reset(insert);
    names.push_back(name);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);

  TFLeerSQLite dialog(Application);
  const Names listed = Listed(dialog);
  // Both sides are sorted in byte order, so this proves each stored row is listed exactly once,
  // duplicates included.
  EXPECT_EQ(Sorted(listed), Sorted(names));
  for (std::size_t i = 1; i < listed.size(); ++i) {
    const std::string& a = listed[i - 1];
    const std::string& b = listed[i];
    // Each neighbouring pair must compare at or below zero under the program's CompareNoCase,
    // which is the order the listing must keep.
    ASSERT_LE(CompareNoCase(nullptr, static_cast<int>(a.size()), a.data(),
                            static_cast<int>(b.size()), b.data()),
              0)
        << a << " before " << b;
  }
  for (const TDatosSimbolo& record : dialog.Registros) {
    ASSERT_EQ(U8(record.Contenido), "contenido de " + U8(record.Nombre) + std::string(300, '.'));
  }
  EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(BrowseDialog, ColumnsReadBackAsStored) {
  MakeDatabase();
  Store({.nombre = "a", .tipo = "0", .contenido = "línea 1\r\nlínea 2", .colorFondo = "255",
         .colorSimbolo = "16711680", .nivelError = "3", .moduleSize = "12", .margen = "0"});
  Store({.nombre = "b", .tipo = "1", .contenido = "A\nB\nC"});
  Store({.nombre = "c", .tipo = "7"});
  TFLeerSQLite dialog(Application);
  ASSERT_EQ(Listed(dialog), (Names{"a", "b", "c"}));
  const TDatosSimbolo& a = dialog.Registros[0];
  EXPECT_EQ(a.Tipo, 0);
  // The CR LF pair is kept byte for byte.
  EXPECT_EQ(a.Contenido, u"línea 1\r\nlínea 2");
  EXPECT_EQ(a.ColorFondo, 255);
  EXPECT_EQ(a.ColorSimbolo, 0xFF0000);
  EXPECT_EQ(a.NivelError, 3);
  EXPECT_EQ(a.ModuleSize, 12);
  EXPECT_EQ(a.Margen, 0);
  // Here the stored text "0" shows "Texto libre". The next test shows that rows whose Tipo only
  // falls back to 0 still list "Tarjeta de visita".
  EXPECT_EQ(dialog.StringGrid1->Cells(1, 1), u"Texto libre");
  EXPECT_EQ(dialog.Registros[1].Tipo, 1);
  EXPECT_EQ(dialog.Registros[1].Contenido, u"A\nB\nC");
  EXPECT_EQ(dialog.StringGrid1->Cells(1, 2), u"Tarjeta de visita");
  EXPECT_EQ(dialog.Registros[2].Tipo, 7);
  EXPECT_EQ(dialog.StringGrid1->Cells(1, 3), u"Tarjeta de visita");
}

// An integer column reads the whole text as a 32-bit signed decimal integer; anything else,
// the spellings of hexadecimal included, gives the column's default.
TEST_F(BrowseDialog, IntegerColumnsReadOnlyDecimalIntegers) {
  MakeDatabase();
  struct Case {
    const char* stored;
    std::optional<int> value;  // none: each column's default
  };
  const Case cases[] = {
      {"255", 255},         {"-2147483648", INT32_MIN}, {" 12", 12},        {"+7", 7},
      {"0x0000FF", {}},     {"$FF", {}},                {"0x2", {}},        {"$A", {}},
      {"2147483648", {}},   {"12abc", {}},              {"abc", {}},        {"", {}},
      {"1,5", {}},          {"--1", {}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string text = cases[i].stored;
    // The "n0" padding makes n00 to n13 sort in index order, so Registros[i] is cases[i].
    Store({.nombre = (i < 10 ? "n0" : "n") + std::to_string(i), .tipo = text, .colorFondo = text,
           .colorSimbolo = text, .nivelError = text, .moduleSize = text, .margen = text});
  }
  TFLeerSQLite dialog(Application);
  // A NULL reaches the row handler as a null pointer.
  const char* nulls[9] = {"roto NULL", nullptr, nullptr, nullptr, nullptr,
                          nullptr,     nullptr, nullptr, nullptr};
  // This calls the row handler directly with the dialog as its context: a row with only a name,
  // which appends a record. With a null context the handler refuses and returns -1.
  EXPECT_EQ(FillGridRow(&dialog, 9, const_cast<char**>(nulls), nullptr), 0);
  EXPECT_EQ(FillGridRow(nullptr, 9, const_cast<char**>(nulls), nullptr), -1);

  // The extra record comes from the direct call above. It is last because "roto" sorts after every
  // "n" name.
  ASSERT_EQ(Listed(dialog).size(), std::size(cases) + 1);
  for (std::size_t i = 0; i <= std::size(cases); ++i) {
    const TDatosSimbolo& record = dialog.Registros[i];
    // The appended row has no case, so every column must read its default.
    const bool decimal = i < std::size(cases) && cases[i].value.has_value();
    auto expected = [&](int fallback) { return decimal ? *cases[i].value : fallback; };
    SCOPED_TRACE(U8(record.Nombre));
    EXPECT_EQ(record.Tipo, expected(0));
    EXPECT_EQ(record.ColorFondo, expected(0xFFFFFF));
    EXPECT_EQ(record.ColorSimbolo, expected(0));
    EXPECT_EQ(record.NivelError, expected(1));
    EXPECT_EQ(record.ModuleSize, expected(6));
    EXPECT_EQ(record.Margen, expected(4));
    EXPECT_EQ(dialog.StringGrid1->Cells(1, static_cast<int>(i) + 1), u"Tarjeta de visita");
  }
  EXPECT_EQ(dialog.Registros.back().Contenido, u"");
}

// Restores the C library's locale that the test changed.
class LocaleScope {
 public:
  // The previous name is copied into a string because a later setlocale call may overwrite the
  // buffer it returned.
  explicit LocaleScope(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
    active_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~LocaleScope() { std::setlocale(LC_ALL, previous_.c_str()); }
  bool Active() const { return active_; }

 private:
  std::string previous_;
  bool active_ = false;
};

TEST_F(BrowseDialog, FechaReadsBackTheSameUnderADecimalComma) {
  MakeDatabase();
  struct Case {
    std::optional<std::string> stored;
    TDateTime fecha;
    UnicodeString cell;
  };
  const Case cases[] = {
      {"45123.500000", 45123.5, DateTimeToStr(45123.5)},
      {"45123.123457", 45123.123457, DateTimeToStr(45123.123457)},
      {"45123.000000", 45123, DateToStr(45123)},  // a whole number: the date alone
      {"0.250000", 0.25, TimeToStr(0.25)},        // below 1: the time alone
      {"mañana", 0, u""},                        // not a number: listed without a date
      {"", 0, u""},
      {std::nullopt, 0, u""},
      {"1e300", 1e300, u""},  // a number, but no date can show it
      // Below 1 the time alone, the fraction's distance from midnight, also far below the
      // dates the type can show; empty only where the moment is too far to count.
      {"-1.250000", -1.25, TimeToStr(0.25)},
      {"-0.750000", -0.75, TimeToStr(0.75)},
      {"-700000.500000", -700000.5, TimeToStr(0.5)},
      {"-1e300", -1e300, u""},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The "f0" padding keeps f00 to f11 in index order, so Registros[i] matches cases[i].
    Store({.nombre = (i < 10 ? "f0" : "f") + std::to_string(i), .fecha = cases[i].stored});
  }
  // The locale changes only after the rows are stored, so only the reading side runs under the
  // decimal comma.
  LocaleScope spanish("es_ES.UTF-8");
  if (!spanish.Active()) GTEST_SKIP() << "no es_ES.UTF-8 locale on this machine";
  ASSERT_EQ(std::to_string(0.5), "0,500000") << "the C library follows the Spanish locale";
  TFLeerSQLite dialog(Application);
  ASSERT_EQ(Listed(dialog).size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].stored.value_or("NULL"));
    // "45123.500000" must still read as 45123.5, even though the locale now writes 0.5 as
    // "0,500000".
    EXPECT_EQ(dialog.Registros[i].Fecha, cases[i].fecha);
    EXPECT_EQ(dialog.StringGrid1->Cells(3, static_cast<int>(i) + 1), cases[i].cell);
  }
  // The odd rows left nothing open or locked behind.
  EXPECT_EQ(OpenConnections(), 0);
  // Exec asserts success, so BEGIN EXCLUSIVE only passes if no lock from the dialog remains on the
  // file.
  Exec("BEGIN EXCLUSIVE; DELETE FROM DATOS_SIMBOLO WHERE NOMBRE = 'f04'; COMMIT;");
}

TEST_F(BrowseDialog, NothingStoredThrowsTheNotice) {
  // No file at all, and a folder of that name, which has no archive attribute.
  for (bool folderInTheWay : {false, true}) {
    // A folder now stands where the database file would be.
    if (folderInTheWay) std::filesystem::create_directories(DbFile());
    const int before = Application->ComponentCount();
    try {
      TFLeerSQLite dialog(Application);
      ADD_FAILURE() << "a dialog was made";
    } catch (const std::string& notice) {
      EXPECT_EQ(notice, "Aún no hay datos guardados.");
    }
    // Application owns no more components than before, so the throwing constructor left nothing
    // behind.
    EXPECT_EQ(Application->ComponentCount(), before);
  }
}

TEST_F(BrowseDialog, AFailedListingIsShownAndTheDialogStillOpens) {
  // The file exists but holds no DATOS_SIMBOLO table, so the listing query fails.
  MakeDatabase(/*withTable=*/false);
  TFLeerSQLite dialog(Application);
  // Exactly one box is shown, and the dialog is still built with its headers.
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].kind, BoxKind::SimpleMessage);
  EXPECT_EQ(prompter.boxes[0].text, u"Error SQL o base de datos no encontrada.");
  EXPECT_EQ(dialog.StringGrid1->Cells(0, 0), u"Nombre");
  EXPECT_TRUE(Listed(dialog).empty());
  EXPECT_EQ(OpenConnections(), 0);
}

// A search that cannot run is shown by the search box; a file deleted meanwhile stays deleted.
TEST_F(BrowseDialog, AFailedSearchIsShownByTheSearchBox) {
  struct Case {
    UnicodeString typed;
    bool removeFile;
    UnicodeString message;
  };
  const Case cases[] = {
      {UnicodeString(u"a") + char16_t(0xD800), false, u"bad conversion"},
      {u"u", true, u"unable to open database file"},
  };
  ForEachRow(cases, [&](const Case& c) {
    SCOPED_TRACE(U8(c.message));
    // Each case starts from an empty data folder and a fresh dialog.
    std::filesystem::remove_all(DbFile().parent_path());
    MakeDatabase();
    StoreNames({"uno"});
    prompter.boxes.clear();
    TFLeerSQLite dialog(Application);
    // The file is removed after the dialog opened, so only the search meets its absence.
    if (c.removeFile) std::filesystem::remove(DbFile());
    FindByName<TEdit>(dialog, "Edit1")->UserTypes(c.typed);
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].kind, BoxKind::MessageBox);
    // The box belongs to the dialog's window, not to the application.
    EXPECT_EQ(prompter.boxes[0].owner, dialog.Handle());
    EXPECT_EQ(prompter.boxes[0].text, c.message);
    EXPECT_EQ(prompter.boxes[0].caption, u"Error");
    EXPECT_EQ(prompter.boxes[0].flags, MB_OK | MB_ICONERROR);
    EXPECT_TRUE(Listed(dialog).empty());
    EXPECT_EQ(OpenConnections(), 0);
    // A removed file is still absent after the failed search, so the search did not make a new
    // one.
    EXPECT_EQ(std::filesystem::exists(DbFile()), !c.removeFile);
  });
}

TEST_F(BrowseDialog, ADoubleClickChoosesTheRow) {
  MakeDatabase();
  StoreNames({"uno", "dos"});
  TFLeerSQLite dialog(Application);
  // Listing two rows leaves row 2 selected, by Listed's rule. After the double click, row 1 is
  // selected and the dialog closes with mrOk, as Button3 would.
  dialog.StringGrid1->UserDoubleClicks(1);
  EXPECT_EQ(dialog.ModalResult(), mrOk);
  EXPECT_EQ(dialog.StringGrid1->Row(), 1);
}

}  // namespace
}  // namespace browsetest
