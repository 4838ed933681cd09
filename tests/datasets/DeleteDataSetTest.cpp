// "Eliminar" in the browse dialog: the question, the row that goes, the refreshed list and the
// failures shown in the dialog's own box.
#include <algorithm>
#include <functional>

#include "tests/datasets/BrowseFixture.h"
#include "tests/support/TableRows.h"

namespace browsetest {
namespace {

using Names = std::vector<std::string>;

// The question "Eliminar" asks over the dialog before the named data set goes.
RecordedBox DeleteQuestion(TFLeerSQLite& dialog, const UnicodeString& name) {
  return MessageBoxOf(
      dialog.Handle(),
      u"Está por eliminar los datos correspondientes a\n" + name + u"\n\n¿Continúa?", u"Eliminar",
      MB_ICONQUESTION | MB_YESNO);
}

class DeleteDataSet : public BrowseDataHome {
 protected:
  // Selects the row of that name, clicks "Eliminar" and answers the question.
  void DeleteRow(TFLeerSQLite& dialog, const std::string& name, int answer = IDYES) {
    Names names = Listed(dialog);
    auto found = std::find(names.begin(), names.end(), name);
    ASSERT_NE(found, names.end()) << name << " is not listed";
    FindByName<TStringGrid>(dialog, "StringGrid1")
        ->UserSelectsRow(static_cast<int>(found - names.begin()) + 1);
    prompter.QueueAnswer(answer);
    FindByName<TButton>(dialog, "Button1")->Click();
  }
};

TEST_F(DeleteDataSet, AsksThenDeletesOnlyTheNameWithExactlyThoseLetters) {
  MakeDatabase();
  StoreNames({"Hola", "hola", "otro"});
  TFLeerSQLite dialog(Application);
  DeleteRow(dialog, "hola");
  EXPECT_EQ(prompter.boxes, BoxList{DeleteQuestion(dialog, u"hola")});
  EXPECT_EQ(StoredNames(), (Names{"Hola", "otro"}));
  EXPECT_EQ(Listed(dialog), (Names{"Hola", "otro"}));
  EXPECT_EQ(dialog.ModalResult(), mrNone) << "the dialog stays open";
  // Both connections of the click, the delete's and the refresh's, are closed.
  EXPECT_EQ(OpenConnections(), 0);
}

TEST_F(DeleteDataSet, NamesThatMeanSomethingToSqlAreDeletedLikeAnyOther) {
  MakeDatabase();
  const Names odd = {"O'Brien", "dice \"hola\"", "100%", "a_c", "ñandú"};
  StoreNames(odd);
  StoreNames({"100x", "abc", "ÑANDÚ"});
  TFLeerSQLite dialog(Application);
  for (const std::string& name : odd) {
    DeleteRow(dialog, name);
    Names stored = StoredNames();
    EXPECT_EQ(std::count(stored.begin(), stored.end(), name), 0) << name;
  }
  EXPECT_EQ(StoredNames(), (Names{"100x", "abc", "ÑANDÚ"}));
  EXPECT_EQ(prompter.boxes.size(), odd.size()) << "questions only, no failure";
}

TEST_F(DeleteDataSet, RefreshKeepsTheSearchText) {
  MakeDatabase();
  StoreNames({"casa", "cosa", "caso", "perro"});
  TFLeerSQLite dialog(Application);
  TEdit* search = FindByName<TEdit>(dialog, "Edit1");
  search->UserTypes(u"ca");
  ASSERT_EQ(Listed(dialog), (Names{"casa", "caso"}));
  DeleteRow(dialog, "caso");
  EXPECT_EQ(search->Text(), u"ca");
  EXPECT_EQ(Listed(dialog), (Names{"casa"}));

  search->UserTypes(u"");
  DeleteRow(dialog, "perro");
  EXPECT_EQ(Listed(dialog), (Names{"casa", "cosa"}));
}

TEST_F(DeleteDataSet, TheLastDataSetLeavesABlankListInTheOpenDialog) {
  MakeDatabase();
  StoreNames({"solo"});
  TFLeerSQLite dialog(Application);
  DeleteRow(dialog, "solo");
  EXPECT_TRUE(StoredNames().empty());
  EXPECT_TRUE(Listed(dialog).empty());
  EXPECT_EQ(dialog.StringGrid1->RowCount(), 2);
  // Clicking again on the blank row asks nothing.
  FindByName<TButton>(dialog, "Button1")->Click();
  EXPECT_EQ(prompter.boxes.size(), 1u);
}

TEST_F(DeleteDataSet, NoOrABlankRowChangesNothing) {
  MakeDatabase();
  StoreNames({"uno", "dos"});
  TFLeerSQLite dialog(Application);
  DeleteRow(dialog, "uno", IDNO);
  EXPECT_EQ(StoredNames(), (Names{"dos", "uno"}));
  EXPECT_EQ(Listed(dialog), (Names{"dos", "uno"}));
  // A search with no match leaves blank rows; the selected one has no name.
  FindByName<TEdit>(dialog, "Edit1")->UserTypes(u"zzz");
  FindByName<TButton>(dialog, "Button1")->Click();
  EXPECT_EQ(prompter.boxes.size(), 1u) << "no question for a blank row";
  EXPECT_EQ(StoredNames(), (Names{"dos", "uno"}));
}

TEST_F(DeleteDataSet, FailuresAreShownAndTheListStays) {
  struct Case {
    const char* what;
    // Breaks the database after the listing; returns a connection to close afterwards.
    std::function<sqlite3*()> breakIt;
    UnicodeString message;
  };
  const Case cases[] = {
      // The delete does not make the file again.
      {"file gone",
       [this]() -> sqlite3* {
         std::filesystem::remove(DbFile());
         return nullptr;
       },
       u"unable to open database file"},
      {"locked by another program",
       [this] {
         sqlite3* holder = nullptr;
         EXPECT_EQ(sqlite3_open(DbFile().c_str(), &holder), SQLITE_OK);
         EXPECT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
         return holder;
       },
       u"El archivo de base de datos está bloqueado."},
  };
  ForEachRow(cases, [&](const Case& c) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    std::filesystem::remove(DbFile(), ignored);
    MakeDatabase();
    StoreNames({"uno", "dos"});
    prompter.boxes.clear();
    TFLeerSQLite dialog(Application);
    sqlite3* holder = c.breakIt();
    DeleteRow(dialog, "uno");
    sqlite3_close(holder);
    EXPECT_EQ(prompter.boxes,
              (BoxList{DeleteQuestion(dialog, u"uno"),
                       MessageBoxOf(dialog.Handle(), c.message, u"Error", MB_OK | MB_ICONERROR)}));
    EXPECT_EQ(Listed(dialog), (Names{"dos", "uno"})) << "the grid keeps its rows";
    EXPECT_EQ(OpenConnections(), 0);
    EXPECT_EQ(std::filesystem::exists(DbFile()), holder != nullptr);
  });
}

}  // namespace
}  // namespace browsetest
