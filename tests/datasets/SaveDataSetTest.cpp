// "Guardar datos" and the save dialog, driven as a person drives them, on a real database file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <fstream>

#include "datasets/CargaDatosSQLite.h"
#include "datasets/DataSetTransfer.h"
#include "datasets/GuardaDatosSQLite.h"
#include "datasets/SQLiteDB.h"
#include "mainwindow/UPpal.h"
#include "symbol/TextConv.h"
#include "tests/datasets/DatabaseFixture.h"

namespace {

using Cell = DatabaseFixture::Cell;

// Fixture that drives a real main window while a scripted prompter stands in for modal runs and
// message boxes: each test queues what a person does in a dialog and then clicks the menu command.
// Whatever boxes appear are collected in prompter.boxes for later comparison.
class SaveDataSetTest : public DatabaseFixture {
 protected:
  // Generates the symbol of a free text, as "Generar" does after typing.
  void GenerateFreeText(const UnicodeString& text) {
    // Page 0 is the free-text page; Button1 generates from whichever page is active, so the page
    // must be chosen before the click.
    form.PageControl2->SetActivePageIndex(0);
    form.Memo1->UserTypes(text);
    form.Button1->Click();
    // A failed ASSERT in a helper only leaves this helper, so the test goes on after a failed
    // generation; the message marks the cause.
    ASSERT_FALSE(form.Contenido.empty()) << "the generation did not succeed";
  }

  // "Guardar datos" with what a person does in the dialog queued.
  void ChooseSave(std::function<void(TCustomForm&)> script) {
    // The script is queued first because the dialog is shown inside Click, and it takes the next
    // queued script when it opens.
    prompter.QueueModal(std::move(script));
    form.GuardarDatos1->Click();
  }

  // Types the name and presses "Aceptar"; the dialog's window is kept to check box owners.
  std::function<void(TCustomForm&)> TypeAndAccept(const UnicodeString& name) {
    return [this, name](TCustomForm& dialog) {
      // Kept on every run so that later expectations can check that the overwrite and lock boxes
      // are owned by the dialog that raised them.
      dialogHandle = &dialog;
      FindByName<TEdit>(dialog, "ENombre")->UserTypes(name);
      FindByName<TButton>(dialog, "BAceptar")->Click();
    };
  }

  // The common path: name typed, "Aceptar" pressed, no other step in the dialog.
  void Save(const UnicodeString& name) { ChooseSave(TypeAndAccept(name)); }

  ScriptedPrompter prompter;
  TForm_QR form{Application};
  // Stays null until a dialog script has run; boxes compared against it before then would name no
  // owner.
  HWND dialogHandle = nullptr;
};

// With nothing generated the command shows no box and creates no data folder.
TEST_F(SaveDataSetTest, BeforeAnyGenerationDoesNothing) {
  form.GuardarDatos1->Click();
  EXPECT_TRUE(prompter.boxes.empty());
  EXPECT_FALSE(std::filesystem::exists(Home() + "/Klemvarto"));

  // A generation that stops (a business card with every field empty) leaves nothing to save
  // either, although an earlier picture may still be shown.
  GenerateFreeText(u"Hola");
  // Page 1 is the business card; with every field empty the generation clears Contenido, so the
  // same command has nothing to save.
  form.PageControl2->SetActivePageIndex(1);
  form.Button1->Click();
  ASSERT_TRUE(form.Contenido.empty());
  form.GuardarDatos1->Click();
  EXPECT_TRUE(prompter.boxes.empty());
  EXPECT_FALSE(std::filesystem::exists(Home() + "/Klemvarto"));
}

TEST_F(SaveDataSetTest, StoresTheNineColumnsInTheirForms) {
  // The combo's index goes to column 6 and the two panel colours to columns 4 and 5, as the
  // expectations below trace.
  form.ComboBox1->SetItemIndex(3);
  form.Panel1->SetColor(0x123456);
  form.Panel2->SetColor(0x00FF00);
  GenerateFreeText(u"Hola\r\nmundo");
  // What the boxes hold when the command is chosen counts, not what the symbol was drawn with.
  form.Edit1->SetText(u"9");
  form.Edit2->SetText(u"2");
  // The preview shows the memo as it is now; the content stored is what was encoded.
  form.Memo1->UserTypes(u"editado después");

  UnicodeString preview;
  // Now() before and after bracket the save, so FECHA must fall between them, widened by the
  // rounding allowance.
  TDateTime before = Now();
  ChooseSave([&](TCustomForm& dialog) {
    preview = FindByName<TMemo>(dialog, "Memo1")->Text();
    TypeAndAccept(u"Saludo")(dialog);
  });
  TDateTime after = Now();

  EXPECT_TRUE(prompter.boxes.empty());
  // AllUsed shows the queued script was consumed, i.e. the dialog really opened.
  EXPECT_TRUE(prompter.AllUsed());
  EXPECT_EQ(preview, u"editado después");
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  const auto& row = rows[0];
  EXPECT_EQ(row[0], (Cell{"text", "Saludo"}));
  // Type 0 is the free-text page; the content keeps the CRLF exactly as it was encoded.
  EXPECT_EQ(row[1], (Cell{"integer", "0"}));
  EXPECT_EQ(row[2], (Cell{"text", "Hola\r\nmundo"}));
  EXPECT_EQ(row[4], (Cell{"integer", std::to_string(0x123456)}));
  EXPECT_EQ(row[5], (Cell{"integer", std::to_string(0x00FF00)}));
  EXPECT_EQ(row[6], (Cell{"integer", "3"}));
  EXPECT_EQ(row[7], (Cell{"integer", "9"}));
  EXPECT_EQ(row[8], (Cell{"integer", "2"}));
  // The moment of saving, to a millionth of a day.
  EXPECT_EQ(row[3].type, "real");
  double fecha = Number(row[3].text);
  EXPECT_GE(fecha, before - 1e-6);
  EXPECT_LE(fecha, after + 1e-6);
  // Checks at most six decimals: for example 45678.123457 times 1e6 is 45678123457, which is
  // within 1e-3 of its own rounding.
  EXPECT_NEAR(fecha * 1e6, std::round(fecha * 1e6), 1e-3);
}

// Three of the card's fields are filled and the rest left empty, so the empty ones must still
// appear as blank lines.
TEST_F(SaveDataSetTest, BusinessCardPreviewHasOneValueALine) {
  form.PageControl2->SetActivePageIndex(1);
  form.Edit3->UserTypes(u"Compañía Ñandú");
  form.Edit5->UserTypes(u"José");
  form.Edit13->UserTypes(u"é@x.es");
  form.Button1->Click();
  ASSERT_FALSE(form.Contenido.empty());

  UnicodeString preview;
  ChooseSave([&](TCustomForm& dialog) {
    preview = FindByName<TMemo>(dialog, "Memo1")->Text();
    TypeAndAccept(u"Tarjeta")(dialog);
  });
  // Ten values, one a line; the preview separates them with CRLF, while the stored text below uses
  // LF alone.
  EXPECT_EQ(preview, u"Compañía Ñandú\r\n\r\nJosé\r\n\r\n\r\n\r\n\r\n\r\n\r\né@x.es");
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  // Type 1 marks content generated from the card page.
  EXPECT_EQ(rows[0][1], (Cell{"integer", "1"}));
  EXPECT_EQ(rows[0][2], (Cell{"text", "Compañía Ñandú\n\nJosé\n\n\n\n\n\n\né@x.es"}));
}

// The type follows the page active when saving (1 here), while the content is still the free text
// with its CRLF.
TEST_F(SaveDataSetTest, FreeTextSavedFromTheCardPageIsStoredAsACard) {
  GenerateFreeText(u"uno\r\ndos");
  form.PageControl2->SetActivePageIndex(1);
  Save(u"Mezcla");
  EXPECT_TRUE(prompter.boxes.empty());
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][1].text, "1");
  EXPECT_EQ(rows[0][2].text, "uno\r\ndos");
}

TEST_F(SaveDataSetTest, EmptyNameWarnsAndKeepsTheDialogOpen) {
  GenerateFreeText(u"Hola");
  TModalResult afterFirstPress = -1;
  ChooseSave([&](TCustomForm& dialog) {
    dialogHandle = &dialog;
    FindByName<TButton>(dialog, "BAceptar")->Click();  // the hint "¿Nombre?" is no name
    // Read right after the first press: mrNone means the warning kept the dialog open instead of
    // closing it.
    afterFirstPress = dialog.ModalResult();
    EXPECT_EQ(prompter.TakeBoxes(),
              BoxList{MessageBoxOf(&dialog, u"Debe elegir un nombre para estos datos.",
                                   u"Guardar datos", MB_OK | MB_ICONWARNING)});
    // Nothing is written while the dialog is still waiting for a name.
    EXPECT_TRUE(Names().empty());
    TypeAndAccept(u"Ahora sí")(dialog);
  });
  EXPECT_EQ(afterFirstPress, mrNone);
  EXPECT_TRUE(prompter.boxes.empty());
  EXPECT_EQ(Names(), std::vector<std::string>{"Ahora sí"});
}

TEST_F(SaveDataSetTest, CancelStoresNothingButTheTableIsThere) {
  GenerateFreeText(u"Hola");
  ChooseSave([](TCustomForm& dialog) {
    FindByName<TEdit>(dialog, "ENombre")->UserTypes(u"No guardar");
    FindByName<TButton>(dialog, "BCancelar")->Click();
  });
  EXPECT_TRUE(prompter.boxes.empty());
  // Building the dialog already creates the file and its table, even though the person cancels.
  EXPECT_TRUE(DbFileExists());
  EXPECT_TRUE(Rows().empty());  // the table exists: Rows() prepares a statement on it
}

// Shared by every test that expects the overwrite question; its \n is part of the compared text.
const UnicodeString kOverwriteQuestion =
    u"Este nombre ya existe en la base de datos.\n¿Desea sobrescribir sus datos?";

TEST_F(SaveDataSetTest, StoredNameAsksBeforeItIsReplaced) {
  struct Case {
    const char* stored;
    const char16_t* typed;
    bool asked;
    int answer;
    std::vector<std::string> namesAfter;
    std::vector<std::string> contentsAfter;
  };
  // Each case names the stored name, the typed one, whether the question is shown, the queued
  // answer, and the names and contents expected afterwards, in stored order.
  const Case cases[] = {
      {"Casa", u"Casa", true, IDNO, {"Casa"}, {"viejo"}},
      {"Casa", u"Casa", true, IDYES, {"Casa"}, {"nuevo"}},
      // Names that differ in letter case are one name to the user: the stored one is replaced.
      {"Casa", u"CASA", true, IDNO, {"Casa"}, {"viejo"}},
      {"Casa", u"cASA", true, IDYES, {"cASA"}, {"nuevo"}},
      {"árbol", u"ÁRBOL", true, IDYES, {"ÁRBOL"}, {"nuevo"}},
      // Accents and blanks make other names.
      {"arbol", u"árbol", false, 0, {"arbol", "árbol"}, {"viejo", "nuevo"}},
      {"Casa", u"Casa ", false, 0, {"Casa", "Casa "}, {"viejo", "nuevo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " / " + U8(c.typed));
    // Each case starts from an empty data folder, so rows from earlier cases cannot match.
    std::filesystem::remove_all(Folder());
    GenerateFreeText(u"nuevo");
    { TFGuardarSQLite provisioning(nullptr); }
    StoreRow(c.stored, "viejo");
    // An answer is queued only when a question is expected; AllUsed at the end proves it was
    // taken.
    if (c.asked) prompter.QueueAnswer(c.answer);
    TDateTime before = Now();
    Save(c.typed);
    if (c.asked) {
      EXPECT_EQ(prompter.TakeBoxes(),
                BoxList{MessageBoxOf(dialogHandle, kOverwriteQuestion, u"Nombre en BD",
                                     MB_YESNO | MB_ICONQUESTION)});
    } else {
      EXPECT_TRUE(prompter.boxes.empty());
    }
    std::vector<std::string> names, contents;
    for (const auto& row : Rows()) {
      names.push_back(row[0].text);
      contents.push_back(row[2].text);
      // Only a new or replacing row must carry a FECHA no older than this save.
      if (row[2].text == "nuevo") {
        EXPECT_GE(Number(row[3].text), before - 1e-6);
      }
    }
    EXPECT_EQ(names, c.namesAfter);
    EXPECT_EQ(contents, c.contentsAfter);
    EXPECT_TRUE(prompter.AllUsed());
  }
}

TEST_F(SaveDataSetTest, NamesAndContentAreStoredByteForByteAndFoundAgain) {
  const UnicodeString names[] = {
      u"O'Brien",
      u"\"comillas\"",
      u"100% _seguro_",
      u"Ñandú café",
      u"línea\nsegunda",
      u"   ",
      u" Casa ",
      u"x'); DROP TABLE DATOS_SIMBOLO; --",
  };
  // Quotes, a semicolon, CRLF and LIKE wildcards in the content must come back unchanged.
  GenerateFreeText(u"a'b\"c;d\r\ne%f_g");
  for (const UnicodeString& name : names) {
    SCOPED_TRACE(U8(name));
    Save(name);
    EXPECT_TRUE(prompter.boxes.empty());
    auto rows = Rows();
    ASSERT_FALSE(rows.empty());
    // The name is stored as UTF-8 text, byte for byte, including blanks, newlines and SQL
    // fragments.
    EXPECT_EQ(rows.back()[0], (Cell{"text", WideToUtf8(name)}));
    EXPECT_EQ(rows.back()[2], (Cell{"text", "a'b\"c;d\r\ne%f_g"}));
    // The check finds the name as it was stored.
    prompter.QueueAnswer(IDNO);
    Save(name);
    EXPECT_EQ(prompter.TakeBoxes(),
              BoxList{MessageBoxOf(dialogHandle, kOverwriteQuestion, u"Nombre en BD",
                                   MB_YESNO | MB_ICONQUESTION)});
  }
  EXPECT_EQ(Rows().size(), std::size(names));
}

TEST_F(SaveDataSetTest, LockedDatabaseWarnsAndLosesNothing) {
  GenerateFreeText(u"nuevo");
  { TFGuardarSQLite provisioning(nullptr); }
  StoreRow("Casa", "viejo");
  const auto rowsBefore = Rows();

  // Another program writing (a reserved lock): the check reads, the write cannot.
  // Another program holding the file exclusively: neither the check nor the write gets in.
  struct Case {
    const char* lock;
    const char16_t* name;
    bool asked;
  };
  const Case cases[] = {
      {"BEGIN IMMEDIATE", u"Nuevo", false},
      {"BEGIN IMMEDIATE", u"casa", true},
      {"BEGIN EXCLUSIVE", u"Nuevo", false},
      {"BEGIN EXCLUSIVE", u"Casa", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lock) + " " + U8(c.name));
    // A second connection holds the lock across the whole save and is released only after the
    // boxes are checked.
    sqlite3* other = Open();
    ASSERT_EQ(sqlite3_exec(other, c.lock, nullptr, nullptr, nullptr), SQLITE_OK);
    // Under a reserved lock the check can still read and finds "Casa" for "casa", so the question
    // comes before the failing write; under an exclusive lock no question appears.
    if (c.asked) prompter.QueueAnswer(IDYES);
    Save(c.name);
    BoxList expected;
    if (c.asked) {
      expected.push_back(MessageBoxOf(dialogHandle, kOverwriteQuestion, u"Nombre en BD",
                                      MB_YESNO | MB_ICONQUESTION));
    }
    // Every case ends with this warning from the insert step, owned by the dialog.
    expected.push_back(MessageBoxOf(dialogHandle, u"El archivo de base de datos está bloqueado.",
                                    u"Insertar registro", MB_OK | MB_ICONWARNING));
    EXPECT_EQ(prompter.TakeBoxes(), expected);
    // The commit releases the lock before the next case opens its own connection.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Neither the check nor the failed write changed any stored row.
    EXPECT_EQ(Rows(), rowsBefore);
  }
  // Once the other program is done, the same save goes through.
  Save(u"Nuevo");
  EXPECT_TRUE(prompter.boxes.empty());
  EXPECT_EQ(Names(), (std::vector<std::string>{"Casa", "Nuevo"}));
}

TEST_F(SaveDataSetTest, FileWithoutAnyTableGetsItAtTheNextSave) {
  GenerateFreeText(u"Hola");
  { TFGuardarSQLite provisioning(nullptr); }
  // The file is left without the table; the next save must create it again rather than fail.
  Exec("DROP TABLE DATOS_SIMBOLO");
  Save(u"Nombre");
  EXPECT_TRUE(prompter.boxes.empty());
  EXPECT_EQ(Names(), std::vector<std::string>{"Nombre"});
}

// The data home is used exactly as given, also when its bytes are not UTF-8 or it passes 260
// characters; with none usable both commands say so and nothing is made anywhere.
TEST_F(SaveDataSetTest, TheDataHomeIsUsedAsGivenOrRefusedInWords) {
  GenerateFreeText(u"Hola");
  const std::string homes[] = {Home() + "/caf\xe9-\xff", Home() + "/" + std::string(200, 'a') + "/" +
                                                            std::string(200, 'b')};
  for (const std::string& home : homes) {
    SCOPED_TRACE(home.size());
    // The database goes to Klemvarto/Pixmarko/qr.bd under this folder, as the path checked below
    // shows.
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    Save(u"Nombre");
    EXPECT_TRUE(prompter.boxes.empty());
    const std::string file = home + "/Klemvarto/Pixmarko/qr.bd";
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    // Each home starts empty, so the browse dialog lists exactly the one record just saved;
    // Button2 closes it.
    prompter.QueueModal([](TCustomForm& dialog) {
      const auto& records = dynamic_cast<TFLeerSQLite&>(dialog).Registros;
      ASSERT_EQ(records.size(), 1u);
      EXPECT_EQ(records[0].Nombre, u"Nombre");
      FindByName<TButton>(dialog, "Button2")->Click();
    });
    form.VerDatosGuardados1->Click();
    EXPECT_TRUE(prompter.boxes.empty());
  }

  // HOME is saved so it can be restored; with XDG_DATA_HOME unset and HOME relative, no data home
  // is usable.
  const char* savedHome = std::getenv("HOME");
  const std::string home = savedHome ? savedHome : "";
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "relativo", 1);
  // Neither path exists beforehand, so their absence afterwards shows the refusals made nothing.
  const auto before = std::filesystem::exists("/Klemvarto") || std::filesystem::exists("relativo");
  ASSERT_FALSE(before);
  form.GuardarDatos1->Click();
  // The box is owned by the main window because the refusal comes before any dialog is built.
  EXPECT_EQ(prompter.TakeBoxes(),
            BoxList{MessageBoxOf(form.Handle(), kNoDataHome, u"Error", MB_OK | MB_ICONERROR)});
  form.VerDatosGuardados1->Click();
  EXPECT_EQ(prompter.TakeBoxes(),
            BoxList{MessageBoxOf(form.Handle(), kNoDataHome, u"Lectura de datos.",
                                 MB_OK | MB_ICONERROR)});
  EXPECT_FALSE(std::filesystem::exists("/Klemvarto"));
  EXPECT_FALSE(std::filesystem::exists("relativo"));
  EXPECT_FALSE(std::filesystem::exists("Klemvarto"));
  // The environment is put back for the fixture: HOME as it was, and XDG_DATA_HOME pointing at the
  // test's home.
  if (savedHome) setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", Home().c_str(), 1);
}

// SQLite opens qr.bd only when its path and its journal's (8 bytes more) fit its longest path
// name: a data home too long for that is refused in words that name the limit, before
// anything is made, by both commands; so is one past Linux's own limit for a path.
TEST_F(SaveDataSetTest, ADataHomeTooLongForTheDatabaseIsRefusedBeforeAnythingIsMade) {
  // The default VFS's mxPathname minus 8 for the journal suffix; the program's own limit must
  // match it.
  const std::size_t longest = static_cast<std::size_t>(sqlite3_vfs_find(nullptr)->mxPathname) - 8;
  ASSERT_EQ(LongestDatabasePath(), longest);
  // Twenty-five bytes of folder and file names follow the data home, so the longest usable data
  // home is longest minus 25.
  const std::size_t names = std::strlen("/Klemvarto/Pixmarko/qr.bd");
  const UnicodeString refusal =
      u"Error de acceso al directorio de datos:\nla carpeta de datos es demasiado larga: SQLite "
      u"abre el archivo de base de datos solo si su ruta tiene como mucho " +
      NarrowToUnicode(std::to_string(longest)) +
      u" bytes, es decir, con una carpeta de datos (XDG_DATA_HOME, o bien HOME con "
      u"/.local/share) de hasta " +
      NarrowToUnicode(std::to_string(longest - names)) + u" bytes.";
  // A folder of exactly that many bytes under the test's home, in names of at most 200 bytes.
  auto homeOf = [this](std::size_t bytes) {
    // Appends "/" plus up to 200 'd's until the length is reached exactly. From 30 bytes to 450:
    // 231, 432, then "/" and 17 letters gives 450.
    std::string home = Home();
    while (home.size() < bytes) home += "/" + std::string(std::min<std::size_t>(200, bytes - home.size() - 1), 'd');
    return home;
  };
  // Lists every entry under the test's home; comparing before and after shows that a refusal
  // creates no folder.
  auto madeUnderHome = [this] {
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Home())) {
      made.push_back(entry.path().string());
    }
    return made;
  };
  struct Case {
    const char* what;
    std::string home;
    bool stored;
  };
  const Case cases[] = {
      {"qr.bd's path at the limit", homeOf(longest - names), true},
      {"one byte past it", homeOf(longest - names + 1), false},
      {"past Linux's limit for a path", homeOf(4200), false},
  };
  GenerateFreeText(u"Hola");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setenv("XDG_DATA_HOME", c.home.c_str(), 1);
    if (c.stored) {
      Save(u"Nombre");
      EXPECT_TRUE(prompter.boxes.empty());
      EXPECT_TRUE(std::filesystem::is_regular_file(c.home + "/Klemvarto/Pixmarko/qr.bd"));
      // A stored case skips the refusal checks.
      continue;
    }
    const auto before = madeUnderHome();
    // Both commands are refused, the save's box first, with the same text but each with its own
    // title.
    form.GuardarDatos1->Click();
    form.VerDatosGuardados1->Click();
    EXPECT_EQ(prompter.TakeBoxes(),
              (BoxList{MessageBoxOf(form.Handle(), refusal, u"Error", MB_OK | MB_ICONERROR),
                       MessageBoxOf(form.Handle(), refusal, u"Lectura de datos.",
                                    MB_OK | MB_ICONERROR)}));
    EXPECT_EQ(madeUnderHome(), before);
  }
  setenv("XDG_DATA_HOME", Home().c_str(), 1);
}

TEST_F(SaveDataSetTest, NameThatIsNotUtf16ShowsTheConversionFailure) {
  GenerateFreeText(u"Hola");
  // 0xD800 is a lone high surrogate, so converting the name to UTF-8 fails after "Aceptar"; the
  // box is therefore owned by the dialog.
  Save(UnicodeString(u"mal") + char16_t(0xD800));
  EXPECT_EQ(prompter.TakeBoxes(),
            BoxList{MessageBoxOf(dialogHandle, u"bad conversion", u"Error", MB_OK | MB_ICONERROR)});
  // The failed conversion leaves the table empty.
  EXPECT_TRUE(Rows().empty());
}

TEST_F(SaveDataSetTest, FailuresBeforeTheDialogAreShownByTheMainWindow) {
  GenerateFreeText(u"Hola");
  // No modal run is queued: the dialog must never be shown.
  std::filesystem::create_directories(DbFile());
  form.GuardarDatos1->Click();
  EXPECT_EQ(prompter.TakeBoxes(), BoxList{MessageBoxOf(&form, u"unable to open database file",
                                                       u"Error", MB_OK | MB_ICONERROR)});
  std::filesystem::remove(DbFile());

  // Converting the empty box to an integer fails with the message shown below, owned by the main
  // window.
  form.Edit1->SetText(u"");
  form.GuardarDatos1->Click();
  EXPECT_EQ(prompter.TakeBoxes(), BoxList{MessageBoxOf(&form, u"'' is not a valid integer value",
                                                       u"Error", MB_OK | MB_ICONERROR)});
  EXPECT_TRUE(DbFileExists());  // the dialog was built, so the database was provisioned
  form.Edit1->SetText(u"6");
  // One past the largest 32-bit signed integer, 2147483647, so the conversion refuses it.
  form.Edit2->SetText(u"2147483648");
  form.GuardarDatos1->Click();
  EXPECT_EQ(prompter.TakeBoxes(),
            BoxList{MessageBoxOf(&form, u"'2147483648' is not a valid integer value", u"Error",
                                 MB_OK | MB_ICONERROR)});
  EXPECT_TRUE(Rows().empty());

  // The data home replaced by a regular file makes creating folders under it fail with ENOTDIR.
  // The message names the folder and the system's text for that error.
  std::filesystem::remove_all(Home());
  std::ofstream(Home()).put('x');  // the data home is a file
  form.GuardarDatos1->Click();
  EXPECT_EQ(prompter.TakeBoxes(),
            BoxList{MessageBoxOf(&form,
                                 u"Error de acceso al directorio de datos:\n" +
                                     NarrowToUnicode(Folder()) + u"\n\n" +
                                     NarrowToUnicode(std::strerror(ENOTDIR)) + u"\n",
                                 u"Error", MB_OK | MB_ICONERROR)});
  std::filesystem::remove(Home());
}

// FECHA written by the dialog itself, under a locale whose decimal separator is a comma.
TEST_F(DatabaseFixture, FechaHasSixDecimalsAndAPointUnderEveryLocale) {
  // The current numeric locale is saved so it can be restored at the end.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  if (std::setlocale(LC_NUMERIC, "es_ES.UTF-8") == nullptr) GTEST_SKIP() << "no es_ES locale";
  // The probe confirms a comma is now the decimal separator, so the stored points really prove
  // independence from the locale.
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 0.5);
  EXPECT_STREQ(probe, "0,5");

  struct Case {
    TDateTime fecha;
    Cell stored;
  };
  // Values are rounded to six decimals: 45678.1234567 becomes 45678.123457, and 45678.0000004
  // rounds to 45678.
  const Case cases[] = {
      {45678.5, {"real", "45678.5"}},
      {45678.1234567, {"real", "45678.123457"}},
      {45678.0000004, {"integer", "45678"}},  // six zero decimals: the column keeps an integer
      {45678.0, {"integer", "45678"}},
  };
  ScriptedPrompter prompter;
  int n = 0;
  for (const Case& c : cases) {
    // The dialog is built directly with its fields set, bypassing the main window's command.
    TFGuardarSQLite dialog(nullptr);
    dialog.Contenido = "x";
    dialog.Fecha = c.fecha;
    const std::string name = "fecha " + std::to_string(n++);
    // The script captures name by reference; this is safe enough for the test because it runs
    // inside ShowModal, within this iteration.
    prompter.QueueModal([&](TCustomForm& form) {
      FindByName<TEdit>(form, "ENombre")->UserTypes(NarrowToUnicode(name));
      FindByName<TButton>(form, "BAceptar")->Click();
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    // After the dialog closes it holds no connection.
    EXPECT_EQ(dialog.FDB, nullptr);
    // The last row is this case's, since every case saves under a new name.
    EXPECT_EQ(Rows().back()[3], c.stored) << c.fecha;
  }
  EXPECT_TRUE(prompter.boxes.empty());
  std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST_F(DatabaseFixture, DialogIsBuiltAsItsFormDeclaresIt) {
  TFGuardarSQLite dialog(nullptr);
  EXPECT_EQ(dialog.Caption(), u"Elija un nombre para este conjunto de datos: ");
  EXPECT_EQ(dialog.BAceptar->Caption(), u"Aceptar");
  // "Aceptar" returns mrOk and is the default button, so Enter accepts.
  EXPECT_EQ(dialog.BAceptar->ModalResult(), mrOk);
  EXPECT_EQ(dialog.DefaultButton(), dialog.BAceptar);
  EXPECT_EQ(dialog.BCancelar->Caption(), u"Cancelar");
  EXPECT_EQ(dialog.BCancelar->ModalResult(), mrCancel);
  EXPECT_EQ(dialog.Label1->Caption(), u"Nombre");
  EXPECT_EQ(dialog.ENombre->Text(), u"");
  EXPECT_EQ(dialog.ENombre->TextHint(), u"¿Nombre?");
  EXPECT_TRUE(dialog.Memo1->ReadOnly());
  EXPECT_EQ(dialog.ENombre->Parent(), dialog.GroupBox1);
  EXPECT_EQ(dialog.Memo1->Parent(), dialog.GroupBox1);
  // Tipo, Fecha and Contenido start empty until the main window fills them.
  EXPECT_EQ(dialog.Tipo, 0);
  EXPECT_EQ(dialog.Fecha, 0);
  EXPECT_TRUE(dialog.Contenido.empty());

  // With nothing to store, "Aceptar" just closes the dialog.
  ScriptedPrompter prompter;
  prompter.QueueModal([](TCustomForm& form) {
    FindByName<TEdit>(form, "ENombre")->UserTypes(u"Nombre");
    FindByName<TButton>(form, "BAceptar")->Click();
  });
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_TRUE(prompter.boxes.empty());
  // No row is written when Contenido is empty.
  EXPECT_TRUE(Rows().empty());
}

TEST(ReplaceAll, ResumesBehindTheInsertedText) {
  struct Case {
    std::string text, pattern, replacement, expected;
  };
  // Each LF is replaced, even one already preceded by CR. The search resumes after the inserted
  // text, so "aaa" ends with six a's instead of looping; an empty pattern leaves the text
  // unchanged.
  const Case cases[] = {
      {"a\nb\n", "\n", "\r\n", "a\r\nb\r\n"},
      {"\n\n", "\n", "\r\n", "\r\n\r\n"},
      {"a\r\nb", "\n", "\r\n", "a\r\r\nb"},
      {"sin saltos", "\n", "\r\n", "sin saltos"},
      {"", "\n", "\r\n", ""},
      {"aaa", "a", "aa", "aaaaaa"},
      {"abcabc", "abc", "", ""},
      {"texto", "", "x", "texto"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceAll(c.text, c.pattern, c.replacement), c.expected) << c.text;
  }
  // The input is left unchanged; the result comes only from the return value.
  std::string original = "a\nb";
  ReplaceAll(original, "\n", "\r\n");
  EXPECT_EQ(original, "a\nb");
}

}  // namespace
