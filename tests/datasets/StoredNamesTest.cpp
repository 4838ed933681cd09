// Names as another program may have stored them (a NUL inside, bytes that are not UTF-8, a
// leading byte-order mark, a BLOB, letter-case variants): "Eliminar" deletes exactly the row
// the person chose, and one Yes to the overwrite question replaces exactly the row it found.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <set>
#include <utility>

#include "datasets/CargaDatosSQLite.h"
#include "datasets/SQLiteDB.h"
#include "mainwindow/UPpal.h"
#include "Internal.h"
#include "symbol/TextConv.h"
#include "tests/datasets/DatabaseFixture.h"

namespace {

struct Name {
  std::string bytes;
  bool blob = false;
};

// A stored row as (name's type, name's bytes, content).
using StoredRow = std::tuple<std::string, std::string, std::string>;

class StoredNames : public DatabaseFixture {
 protected:
  // A fresh table holding the names, the content of the k-th being "fila k".
  void StoreNames(const std::vector<Name>& names) {
    std::filesystem::remove_all(Folder());
    std::filesystem::create_directories(Folder());
    Exec(kCreateTableSql);
    sqlite3* db = Open();
    for (std::size_t k = 0; k < names.size(); ++k) {
      sqlite3_stmt* statement = nullptr;
      sqlite3_prepare_v2(db, "INSERT INTO DATOS_SIMBOLO VALUES (?1, 0, ?2, 45000.5, 0, 0, 1, 6, 4)",
                         -1, &statement, nullptr);
      const Name& name = names[k];
      const int size = static_cast<int>(name.bytes.size());
      if (name.blob) {
        sqlite3_bind_blob(statement, 1, name.bytes.data(), size, SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_text(statement, 1, name.bytes.data(), size, SQLITE_TRANSIENT);
      }
      const std::string content = "fila " + std::to_string(k);
      sqlite3_bind_text(statement, 2, content.c_str(), -1, SQLITE_TRANSIENT);
      EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE) << sqlite3_errmsg(db);
      sqlite3_finalize(statement);
    }
    sqlite3_close(db);
  }

  static StoredRow Kept(const Name& name, const std::string& content) {
    return {name.blob ? "blob" : "text", name.bytes, content};
  }

  std::set<StoredRow> Stored() const {
    std::set<StoredRow> rows;
    for (const DatabaseFixture::Row& row : Rows()) rows.insert({row[0].type, row[0].text, row[2].text});
    return rows;
  }

  // "Ver datos guardados" with what the person does in the browse dialog; "Cancelar" after.
  void Browse(std::function<void(TFLeerSQLite&)> script) {
    prompter.QueueModal([script](TCustomForm& dialog) {
      QApplication::processEvents();  // the list is shown before a person can choose
      script(dynamic_cast<TFLeerSQLite&>(dialog));
      FindByName<TButton>(dialog, "Button2")->Click();
    });
    form.VerDatosGuardados1->Click();
  }

  ScriptedPrompter prompter;
  TForm_QR form{Application};
};

TEST_F(StoredNames, EliminarDeletesExactlyTheChosenRow) {
  const std::vector<Name> names = {
      {"a"},          {std::string("a\0b", 3)}, {"a\xff"}, {"\xef\xbb\xbf" "a"},
      {"a", true},    {"A"},                    {"\xc3\xa1"},
  };
  // What the list shows for each: every character decoded, the byte-order mark too.
  const UnicodeString shown[] = {u"a", UnicodeString(u"a\0b", 3), u"a\uFFFD", u"\uFEFFa",
                                 u"a", u"A", u"á"};
  for (std::size_t chosen = 0; chosen < names.size(); ++chosen) {
    SCOPED_TRACE("fila " + std::to_string(chosen));
    StoreNames(names);
    prompter.boxes.clear();
    HWND browseDialog = nullptr;
    Browse([&](TFLeerSQLite& dialog) {
      browseDialog = dialog.Handle();
      const auto& records = dialog.Registros;
      const auto found = std::find_if(records.begin(), records.end(), [&](const TDatosSimbolo& r) {
        return r.Contenido == UTF8ToUnicodeString("fila " + std::to_string(chosen));
      });
      ASSERT_NE(found, records.end());
      const int row = static_cast<int>(found - records.begin()) + 1;
      EXPECT_EQ(found->Nombre, shown[chosen]);
      EXPECT_EQ(dialog.StringGrid1->Cells(0, row), shown[chosen]);
      // Chosen as assistive technology chooses it: a selection, the current cell left behind.
      QAccessibleInterface* table =
          QAccessible::queryAccessibleInterface(WidgetOf(dialog.StringGrid1));
      ASSERT_TRUE(table != nullptr && table->tableInterface() != nullptr);
      const bool selected = table->tableInterface()->selectRow(row - 1);
      // Without a screen reader the interface outlives its widget: dropped before the dialog.
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(table));
      ASSERT_TRUE(selected);
      ASSERT_EQ(dialog.StringGrid1->Row(), row);
      prompter.QueueAnswer(IDYES);
      dialog.Button1->Click();
    });
    // The question alone; a message box's text ends at a NUL.
    const UnicodeString question =
        u"Está por eliminar los datos correspondientes a\n" + shown[chosen] + u"\n\n¿Continúa?";
    EXPECT_EQ(prompter.boxes,
              BoxList{MessageBoxOf(browseDialog, question.substr(0, question.find(u'\0')),
                                   u"Eliminar", MB_ICONQUESTION | MB_YESNO)});
    std::set<StoredRow> expected;
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (k != chosen) expected.insert(Kept(names[k], "fila " + std::to_string(k)));
    }
    EXPECT_EQ(Stored(), expected);
  }
}

TEST_F(StoredNames, OneYesReplacesExactlyTheRowTheCheckFound) {
  const std::vector<Name> variants = {{"ana"}, {"Ana"}, {"\xc3\xa1na"}, {"otro"}};
  struct Case {
    std::vector<Name> stored;
    const char16_t* typed;
    int replaced;  // the index of the stored row that goes, -1: no question, nothing goes
  };
  const Case cases[] = {
      {variants, u"ANA", 0},  // names one under the collation: the first stored
      {variants, u"Ana", 1},  // the name's own bytes first
      {variants, u"ána", 2},
      {{{"\xef\xbb\xbf" "ana"}, {"ana"}}, u"ana", 1},
      {{{"ana", true}, {"an\xff"}}, u"ana", -1},  // a BLOB is no text to compare
  };
  form.PageControl2->SetActivePageIndex(0);
  form.Memo1->UserTypes(u"nuevo");
  form.Button1->Click();
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.typed));
    StoreNames(c.stored);
    prompter.boxes.clear();
    if (c.replaced >= 0) prompter.QueueAnswer(IDYES);
    prompter.QueueModal([&](TCustomForm& dialog) {
      FindByName<TEdit>(dialog, "ENombre")->UserTypes(c.typed);
      FindByName<TButton>(dialog, "BAceptar")->Click();
    });
    form.GuardarDatos1->Click();
    EXPECT_EQ(prompter.boxes.size(), c.replaced >= 0 ? 1u : 0u);
    std::set<StoredRow> expected = {Kept({WideToUtf8(c.typed)}, "nuevo")};
    for (std::size_t k = 0; k < c.stored.size(); ++k) {
      if (static_cast<int>(k) != c.replaced) {
        expected.insert(Kept(c.stored[k], "fila " + std::to_string(k)));
      }
    }
    EXPECT_EQ(Stored(), expected);
    EXPECT_TRUE(prompter.AllUsed());
  }
}

// Another program deleted the row after the list was read: the delete says so.
TEST_F(StoredNames, ADeleteThatFindsTheRowGoneSaysSo) {
  StoreNames({{"uno"}, {"dos"}});
  prompter.boxes.clear();
  HWND browseDialog = nullptr;
  Browse([&](TFLeerSQLite& dialog) {
    browseDialog = dialog.Handle();
    dialog.StringGrid1->UserSelectsRow(2);
    ASSERT_EQ(dialog.StringGrid1->Cells(0, 2), u"uno");
    Exec("DELETE FROM DATOS_SIMBOLO WHERE NOMBRE = 'uno'");
    prompter.QueueAnswer(IDYES);
    dialog.Button1->Click();
    EXPECT_EQ(dialog.Registros.size(), 1u) << "the list shows what is stored";
  });
  EXPECT_EQ(
      prompter.boxes,
      (BoxList{MessageBoxOf(browseDialog,
                            u"Está por eliminar los datos correspondientes a\nuno\n\n¿Continúa?",
                            u"Eliminar", MB_ICONQUESTION | MB_YESNO),
               MessageBoxOf(browseDialog,
                            u"No se eliminó ningún registro: el nombre ya no está en la base "
                            u"de datos.",
                            u"Error", MB_OK | MB_ICONERROR)}));
}

}  // namespace
