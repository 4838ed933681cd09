// The data sets when the database file is not as the program left it: held under an exclusive
// lock by another process (for a moment, or past the busy timeout), changed by another
// process between the check of a name and its write, read-only (the file, or its folder), a
// damaged page, random bytes, a database with another program's table, a first save killed at
// its start, and a save killed with SIGKILL in the middle of writing rows. Each fault ends in
// a clear message; every row stored before it is still there afterwards, no row is replaced
// that the user was not asked about, and the program goes on working once the fault is gone.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <thread>
#include <utility>

#include "datasets/CargaDatosSQLite.h"
#include "datasets/GuardaDatosSQLite.h"
#include "datasets/SQLiteDB.h"
#include "mainwindow/UPpal.h"
#include "tests/datasets/DatabaseFixture.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/TableRows.h"

namespace faults {
namespace {

const UnicodeString kLocked = u"El archivo de base de datos está bloqueado.";
const UnicodeString kReadOnly = u"Intento de escribir en una base de datos de solo lectura.";

// Another process holding the database locked from construction: it runs sql (BEGIN
// EXCLUSIVE, or a transaction with changes of its own), then waits. With commitAfter it commits
// that long after the guard was made, else it holds on until the guard ends; the child is
// killed then, which releases what it still holds.
class LockHolder {
 public:
  explicit LockHolder(const std::string& path, const char* sql = "BEGIN EXCLUSIVE",
                      std::optional<std::chrono::milliseconds> commitAfter = std::nullopt) {
    int ready[2];
    if (pipe(ready) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      close(ready[0]);
      sqlite3* db = nullptr;
      char ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                        sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK
                    ? 1
                    : 0;
      if (write(ready[1], &ok, 1) != 1) _exit(1);
      if (commitAfter) {
        std::this_thread::sleep_for(*commitAfter);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      }
      for (;;) pause();
    }
    close(ready[1]);
    char ok = 0;
    locked_ = child_ > 0 && read(ready[0], &ok, 1) == 1 && ok == 1;
    close(ready[0]);
  }
  ~LockHolder() { Release(); }
  void Release() {
    if (child_ <= 0) return;
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
    child_ = -1;
  }
  bool Locked() const { return locked_; }

 private:
  pid_t child_ = -1;
  bool locked_ = false;
};

const UnicodeString kQuestion =
    u"Este nombre ya existe en la base de datos.\n¿Desea sobrescribir sus datos?";

// The scripted answerer, which can also let another program act while the question is shown.
class QuestionPrompter : public ScriptedPrompter {
 public:
  std::function<void()> whileAsking;  // run once, at the next question

  int ShowBox(BoxKind kind, HWND owner, const UnicodeString& text, const UnicodeString& caption,
              UINT flags) override {
    if (caption == u"Nombre en BD" && whileAsking) std::exchange(whileAsking, nullptr)();
    return ScriptedPrompter::ShowBox(kind, owner, text, caption, flags);
  }
};

class DatabaseFault : public DatabaseFixture {
 protected:
  void TearDown() override {
    EXPECT_TRUE(prompter.AllUsed()) << "a queued answer was not asked for";
    DatabaseFixture::TearDown();
  }

  // Three rows stored as earlier saves left them.
  void StoreThreeRows() {
    std::filesystem::create_directories(Folder());
    Exec(kCreateTableSql);
    for (const char* name : {"Ana", "Bruno", "Carla"}) StoreRow(name, std::string("datos de ") + name);
  }

  void GenerateFreeText(const UnicodeString& text) {
    form.PageControl2->SetActivePageIndex(0);
    form.Memo1->UserTypes(text);
    form.Button1->Click();
    ASSERT_FALSE(form.Contenido.empty());
  }

  // "Guardar datos" on the shown symbol: the name typed, "Aceptar" pressed.
  void Save(const UnicodeString& name) {
    prompter.QueueModal([this, name](TCustomForm& dialog) {
      saveDialog = dialog.Handle();
      FindByName<TEdit>(dialog, "ENombre")->UserTypes(name);
      FindByName<TButton>(dialog, "BAceptar")->Click();
    });
    form.GuardarDatos1->Click();
  }

  // "Ver datos guardados" with what the person does in the browse dialog; "Cancelar" after.
  void Browse(std::function<void(TFLeerSQLite&)> script) {
    prompter.QueueModal([script](TCustomForm& dialog) {
      script(dynamic_cast<TFLeerSQLite&>(dialog));
      if (dialog.ModalResult() == mrNone) FindByName<TButton>(dialog, "Button2")->Click();
    });
    form.VerDatosGuardados1->Click();
  }

  // Selects the row of the name and presses "Eliminar", answering Yes.
  void Delete(TFLeerSQLite& dialog, const UnicodeString& name) {
    for (int r = 1; r < dialog.StringGrid1->RowCount(); ++r) {
      if (dialog.StringGrid1->Cells(0, r) == name) dialog.StringGrid1->UserSelectsRow(r);
    }
    ASSERT_EQ(dialog.StringGrid1->Cells(0, dialog.StringGrid1->Row()), name);
    prompter.QueueAnswer(IDYES);
    dialog.Button1->Click();
  }

  // The boxes shown since the last call, without the delete's question.
  std::vector<RecordedBox> Boxes() {
    std::vector<RecordedBox> shown;
    for (RecordedBox& box : prompter.boxes) {
      if (box.caption != u"Eliminar") shown.push_back(std::move(box));
    }
    prompter.boxes.clear();
    return shown;
  }

  // The first column of every row of a statement, one after the other.
  std::string Query(const char* sql) {
    std::string text;
    sqlite3* db = Open();
    sqlite3_exec(
        db, sql,
        [](void* out, int, char** values, char**) {
          *static_cast<std::string*>(out) += values[0] ? values[0] : "NULL";
          return 0;
        },
        &text, nullptr);
    sqlite3_close(db);
    return text;
  }

  std::string IntegrityCheck() { return Query("PRAGMA integrity_check"); }

  // The save's refusal, from the save dialog of the last Save.
  RecordedBox InsertRefused(const UnicodeString& text) const {
    return MessageBoxOf(saveDialog, text, u"Insertar registro", MB_OK | MB_ICONWARNING);
  }
  // An error of the main window's or of a dialog's, with "Error" for caption.
  static RecordedBox Error(HWND owner, const UnicodeString& text) {
    return MessageBoxOf(owner, text, u"Error", MB_OK | MB_ICONERROR);
  }

  // The question of the last Save's dialog.
  RecordedBox Question() const {
    return MessageBoxOf(saveDialog, kQuestion, u"Nombre en BD", MB_YESNO | MB_ICONQUESTION);
  }

  // Each row's name and content, in the order they were stored.
  std::vector<std::pair<std::string, std::string>> NamesAndContents() const {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const Row& row : Rows()) rows.emplace_back(row[0].text, row[2].text);
    return rows;
  }

  // A fresh, empty table.
  void FreshTable() {
    std::filesystem::remove_all(Folder());
    std::filesystem::create_directories(Folder());
    Exec(kCreateTableSql);
  }

  // A fresh table holding "nombre00000" to "nombre02999".
  void StoreManyRows() {
    FreshTable();
    Exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999) "
         "INSERT INTO DATOS_SIMBOLO SELECT printf('nombre%05d', i), 0, 'datos ' || i, 45000.25, "
         "16777215, 0, 1, 6, 4 FROM n");
  }

  // Zeroes the header of the first leaf page of the names' index (the one SQLite keeps for
  // UNIQUE), as a damaged disk may leave it: the table and its listing stay whole; a scan of
  // the index meets the damage at its first page.
  void DamageFirstIndexLeaf() {
    const int root = std::atoi(Query("SELECT rootpage FROM sqlite_master WHERE type = 'index'").c_str());
    const int pageSize = std::atoi(Query("PRAGMA page_size").c_str());
    ASSERT_GT(root, 1);
    std::fstream file(DbFile(), std::ios::in | std::ios::out | std::ios::binary);
    std::string page(static_cast<std::size_t>(pageSize), '\0');
    file.seekg(static_cast<std::streamoff>(root - 1) * pageSize);
    file.read(page.data(), pageSize);
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(page[at]); };
    ASSERT_EQ(byte(0), 0x02) << "the index's root holds no child pages";
    // The first cell's left child: the first leaf.
    const std::size_t cell = byte(12) << 8 | byte(13);
    const long leaf = static_cast<long>(byte(cell)) << 24 | byte(cell + 1) << 16 |
                      byte(cell + 2) << 8 | byte(cell + 3);
    file.seekp(static_cast<std::streamoff>(leaf - 1) * pageSize);
    file.write(std::string(8, '\0').data(), 8);
    ASSERT_TRUE(file.good());
  }

  QuestionPrompter prompter;
  TForm_QR form{Application};
  HWND saveDialog = nullptr;  // the last Save's dialog, gone by the time its boxes are checked
};

// ---- another process holds the database locked ----

TEST_F(DatabaseFault, ALockedDatabaseRefusesEachOperationAndKeepsEveryRow) {
  StoreThreeRows();
  const auto before = Rows();
  GenerateFreeText(u"Nuevo");

  {
    LockHolder lock(DbFile());
    ASSERT_TRUE(lock.Locked());

    Save(u"Nuevo");
    EXPECT_EQ(Boxes(), BoxList{InsertRefused(kLocked)});

    Browse([](TFLeerSQLite& dialog) {
      EXPECT_TRUE(dialog.Registros.empty());
      EXPECT_TRUE(dialog.StringGrid1->Cells(0, 1).empty());
    });
    EXPECT_EQ(Boxes(), BoxList{AppMessage(kLocked)});
  }

  // Deleting: the list was read before the other process took the lock.
  Browse([this](TFLeerSQLite& dialog) {
    ASSERT_EQ(dialog.Registros.size(), 3u);
    LockHolder lock(DbFile());
    ASSERT_TRUE(lock.Locked());
    Delete(dialog, u"Bruno");
    EXPECT_EQ(Boxes(), BoxList{Error(dialog.Handle(), kLocked)});
    EXPECT_EQ(dialog.Registros.size(), 3u);
    EXPECT_EQ(dialog.StringGrid1->Cells(0, 2), u"Bruno");

    // Once the lock is gone the same delete goes through.
    lock.Release();
    Delete(dialog, u"Bruno");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(dialog.Registros.size(), 2u);
  });
  EXPECT_TRUE(Boxes().empty());

  std::vector<Row> expected = before;
  expected.erase(expected.begin() + 1);
  EXPECT_EQ(Rows(), expected);
  EXPECT_EQ(IntegrityCheck(), "ok");
  Save(u"Nuevo");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ana", "Carla", "Nuevo"}));
}

// ---- the check of a name that cannot be made, or that another program overtakes ----

// A check that fails is not "not stored": its failure is shown and the file is not touched, so
// the row is never replaced without the question. Once the fault is gone, the same save asks.
TEST_F(DatabaseFault, ACheckThatFailsIsShownAndWritesNothing) {
  struct Case {
    const char* what;
    const char16_t* typed;
    int code;  // the check's failure, shown in words
  };
  const Case cases[] = {
      {"a damaged page of the names' index", u"nombre02900", SQLITE_CORRUPT},
      {"a lock held past the busy timeout", u"NOMBRE02900", SQLITE_BUSY},
  };
  GenerateFreeText(u"Nuevo");
  ForEachRow(cases, [&](const Case& c) {
    SCOPED_TRACE(c.what);
    StoreManyRows();
    std::optional<LockHolder> lock;
    const std::string whole = Contents(DbFile());
    if (c.code == SQLITE_CORRUPT) {
      DamageFirstIndexLeaf();
      ASSERT_EQ(Rows().size(), 3000u) << "the table itself is whole";
    } else {
      lock.emplace(DbFile());
      ASSERT_TRUE(lock->Locked());
    }
    const std::string bytes = Contents(DbFile());

    Save(c.typed);
    EXPECT_EQ(Boxes(), BoxList{InsertRefused(SqliteResultText(c.code))});
    EXPECT_EQ(Contents(DbFile()), bytes);

    lock.reset();
    if (c.code == SQLITE_CORRUPT) WriteFile(DbFile(), whole);
    prompter.QueueAnswer(IDNO);
    Save(c.typed);
    EXPECT_EQ(Boxes(), BoxList{Question()});
    EXPECT_EQ(Rows().size(), 3000u);
    EXPECT_EQ(Rows()[2900][2].text, "datos 2900");
  });
}

// Another program's lock that ends within the busy timeout is waited for: the save goes on as
// if there had been none, the question included.
TEST_F(DatabaseFault, ALockHeldForAMomentIsWaitedFor) {
  struct Case {
    const char* lock;  // BEGIN EXCLUSIVE stops the check, BEGIN IMMEDIATE only the write
    int answer;
    std::vector<std::pair<std::string, std::string>> after;
  };
  const Case cases[] = {
      {"BEGIN EXCLUSIVE", IDNO, {{"uno", "viejo"}}},
      {"BEGIN EXCLUSIVE", IDYES, {{"UNO", "Nuevo"}}},
      {"BEGIN IMMEDIATE", IDYES, {{"UNO", "Nuevo"}}},
  };
  GenerateFreeText(u"Nuevo");
  ForEachRow(cases, [&](const Case& c) {
    SCOPED_TRACE(std::string(c.lock) + (c.answer == IDYES ? ", Sí" : ", No"));
    FreshTable();
    StoreRow("uno", "viejo");
    LockHolder lock(DbFile(), c.lock, std::chrono::milliseconds(kBusyTimeoutMs / 6));
    ASSERT_TRUE(lock.Locked());
    prompter.QueueAnswer(c.answer);
    Save(u"UNO");
    EXPECT_EQ(Boxes(), BoxList{Question()});
    EXPECT_EQ(NamesAndContents(), c.after);
  });
}

// The name changes under the question (another program stores, renames, overwrites or deletes
// it): the write's own transaction sees that and asks about what is stored now; a row the user
// was not asked about is never replaced.
TEST_F(DatabaseFault, ANameChangedWhileTheQuestionIsShownIsAskedAboutAgain) {
  using Rows = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* what;
    const char16_t* typed;
    const char* otherProgram;  // run while the question is shown
    std::vector<int> answers;  // one a question
    Rows after;
  };
  const Case cases[] = {
      {"renamed", u"uno", "UPDATE DATOS_SIMBOLO SET NOMBRE = 'Uno', CONTENIDO = 'de otro'",
       {IDYES, IDNO}, {{"Uno", "de otro"}}},
      {"renamed, then agreed again", u"uno",
       "UPDATE DATOS_SIMBOLO SET NOMBRE = 'Uno', CONTENIDO = 'de otro'", {IDYES, IDYES},
       {{"uno", "Nuevo"}}},
      {"the typed name stored beside it", u"UNO",
       "INSERT INTO DATOS_SIMBOLO VALUES ('UNO', 0, 'de otro', 45000.25, 16777215, 0, 1, 6, 4)",
       {IDYES, IDNO}, {{"uno", "viejo"}, {"UNO", "de otro"}}},
      {"overwritten under the same name", u"UNO", "UPDATE DATOS_SIMBOLO SET CONTENIDO = 'de otro'",
       {IDYES}, {{"UNO", "Nuevo"}}},
      {"deleted", u"uno", "DELETE FROM DATOS_SIMBOLO", {IDYES}, {{"uno", "Nuevo"}}},
  };
  GenerateFreeText(u"Nuevo");
  ForEachRow(cases, [&](const Case& c) {
    SCOPED_TRACE(c.what);
    FreshTable();
    StoreRow("uno", "viejo");
    prompter.whileAsking = [this, &c] { Exec(c.otherProgram); };
    for (int answer : c.answers) prompter.QueueAnswer(answer);
    Save(c.typed);
    EXPECT_EQ(Boxes(), BoxList(c.answers.size(), Question()));
    EXPECT_EQ(NamesAndContents(), c.after);
  });
}

// A name that was not stored at the check, and that another program stores before the write
// can begin: the program asks, as for any stored name. The other program's transaction holds
// the write back until it commits, so the check runs before the name is there.
TEST_F(DatabaseFault, ANameStoredBetweenTheCheckAndTheWriteIsAskedAbout) {
  GenerateFreeText(u"Nuevo");
  { TFGuardarSQLite provisioning(nullptr); }
  StoreRow("uno", "viejo");
  LockHolder other(DbFile(),
                   "BEGIN IMMEDIATE; INSERT INTO DATOS_SIMBOLO VALUES ('DOS', 0, 'de otro', "
                   "45000.25, 16777215, 0, 1, 6, 4)",
                   std::chrono::milliseconds(kBusyTimeoutMs / 6));
  ASSERT_TRUE(other.Locked());
  prompter.QueueAnswer(IDNO);
  Save(u"dos");
  EXPECT_EQ(Boxes(), BoxList{Question()});
  EXPECT_EQ(NamesAndContents(),
            (std::vector<std::pair<std::string, std::string>>{{"uno", "viejo"}, {"DOS", "de otro"}}));
}

// Another program committing a change every half millisecond (without waiting for the disk, so
// that its commits are as quick as on a tmpfs): each of 300 saves over a stored name waits its
// turn, asks, and with "No" leaves the row as it was.
TEST_F(DatabaseFault, AnotherProgramCommittingAllTheTimeNeverGetsARowReplaced) {
  GenerateFreeText(u"Nuevo");
  { TFGuardarSQLite provisioning(nullptr); }
  StoreRow("uno", "viejo");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(DbFile().c_str(), &db);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    for (long i = 0;; ++i) {
      const std::string sql = i % 2 == 0 ? "INSERT INTO DATOS_SIMBOLO VALUES ('otro', 0, 'x', "
                                           "45000.25, 16777215, 0, 1, 6, 4)"
                                         : "DELETE FROM DATOS_SIMBOLO WHERE NOMBRE = 'otro'";
      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }
  constexpr int kSaves = 300;
  int asked = 0;
  for (int i = 0; i < kSaves; ++i) {
    prompter.QueueAnswer(IDNO);
    Save(i % 2 == 0 ? u"uno" : u"UNO");
    const BoxList boxes = Boxes();
    asked += boxes == BoxList{Question()} ? 1 : 0;
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(asked, kSaves);
  const auto rows = NamesAndContents();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"uno", "viejo"}));
  EXPECT_LE(rows.size(), 2u);
}

// ---- read-only: the file, or the folder that holds it ----

TEST_F(DatabaseFault, AReadOnlyDatabaseFileListsButRefusesToChangeAnything) {
  StoreThreeRows();
  const auto before = Rows();
  GenerateFreeText(u"Nuevo");
  ReadOnly readOnly(DbFile());
  if (!readOnly.Ok()) GTEST_SKIP() << readOnly.Why();

  Save(u"Nuevo");
  EXPECT_EQ(Boxes(), BoxList{InsertRefused(kReadOnly)});

  Browse([this](TFLeerSQLite& dialog) {
    EXPECT_EQ(dialog.Registros.size(), 3u);
    Delete(dialog, u"Ana");
    EXPECT_EQ(Boxes(), BoxList{Error(dialog.Handle(), kReadOnly)});
    EXPECT_EQ(dialog.Registros.size(), 3u);
  });
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Rows(), before);
}

TEST_F(DatabaseFault, AReadOnlyDataFolderRefusesToChangeAnything) {
  StoreThreeRows();
  const auto before = Snapshot(Folder());
  GenerateFreeText(u"Nuevo");
  ReadOnly readOnly(Folder());
  if (!readOnly.Ok()) GTEST_SKIP() << readOnly.Why();

  // Depending on how the folder is read-only, SQLite finds the file read-only or cannot make
  // its journal beside it; either is said in words.
  const UnicodeString kNoJournal = SqliteResultText(SQLITE_CANTOPEN);
  Save(u"Nuevo");
  const BoxList boxes = Boxes();
  EXPECT_TRUE(boxes == BoxList{InsertRefused(kReadOnly)} ||
              boxes == BoxList{InsertRefused(kNoJournal)})
      << testing::PrintToString(boxes);

  Browse([&](TFLeerSQLite& dialog) {
    EXPECT_EQ(dialog.Registros.size(), 3u);
    Delete(dialog, u"Ana");
    const BoxList shown = Boxes();
    EXPECT_TRUE(shown == BoxList{Error(dialog.Handle(), kReadOnly)} ||
                shown == BoxList{Error(dialog.Handle(), kNoJournal)})
        << testing::PrintToString(shown);
  });
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Snapshot(Folder()), before);
}

// With no database yet, a read-only folder refuses the save dialog; nothing is made.
TEST_F(DatabaseFault, AReadOnlyDataFolderWithoutADatabaseMakesNothing) {
  std::filesystem::create_directories(Folder());
  GenerateFreeText(u"Nuevo");
  ReadOnly readOnly(Folder());
  if (!readOnly.Ok()) GTEST_SKIP() << readOnly.Why();

  form.GuardarDatos1->Click();
  EXPECT_EQ(Boxes(), BoxList{Error(form.Handle(), u"unable to open database file")});
  EXPECT_TRUE(std::filesystem::is_empty(Folder()));
}

// ---- a file that is not the program's database ----

TEST_F(DatabaseFault, AFileOfRandomBytesIsReportedAndLeftAlone) {
  std::filesystem::create_directories(Folder());
  std::mt19937 random(20240607);
  std::string bytes(8192, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  WriteFile(DbFile(), bytes);
  GenerateFreeText(u"Nuevo");

  Browse([](TFLeerSQLite& dialog) { EXPECT_TRUE(dialog.Registros.empty()); });
  EXPECT_EQ(Boxes(), BoxList{AppMessage(SqliteResultText(SQLITE_NOTADB))});

  Save(u"Nuevo");
  EXPECT_EQ(Boxes(), BoxList{Error(saveDialog, u"file is not a database")});
  EXPECT_EQ(Contents(DbFile()), bytes);
}

TEST_F(DatabaseFault, ADatabaseWithoutTheTableIsReportedAndLeftAlone) {
  std::filesystem::create_directories(Folder());
  Exec("CREATE TABLE OTRA (X TEXT); INSERT INTO OTRA VALUES ('de otro programa')");
  const std::string bytes = Contents(DbFile());
  GenerateFreeText(u"Nuevo");

  Browse([](TFLeerSQLite& dialog) { EXPECT_TRUE(dialog.Registros.empty()); });
  EXPECT_EQ(Boxes(), BoxList{AppMessage(SqliteResultText(SQLITE_ERROR))});

  Save(u"Nuevo");
  EXPECT_EQ(Boxes(), BoxList{Error(saveDialog, u"no such table: DATOS_SIMBOLO")});
  EXPECT_EQ(Contents(DbFile()), bytes);
}

// ---- a save killed in the middle of writing ----

// Answers every question with Yes, so that a child process can overwrite without a script.
class YesToAll : public TPrompter {
 public:
  int ShowBox(BoxKind, HWND, const UnicodeString&, const UnicodeString&, UINT) override {
    return IDYES;
  }
  bool ExecuteColorDialog(TColorDialog&) override { return false; }
  bool ExecuteSaveDialog(TSavePictureDialog&) override { return false; }
  TModalResult RunModal(TCustomForm&) override { return mrCancel; }
  bool OpenUrl(const UnicodeString&) override { return false; }
};

std::string Content(int i) { return "versión " + std::to_string(i) + ":" + std::string(40000, 'x'); }

// A child process saves rows through the real save dialog ("Aceptar" on a new name, then on the
// stored name "Fija", which it overwrites), telling the parent after each save; the parent kills
// it with SIGKILL at a random moment, five times over. Afterwards the file passes SQLite's
// integrity check, every row saved before the kill is there with its content, "Fija" is there
// exactly once, and the program lists everything and saves again.
TEST_F(DatabaseFault, ASaveKilledWhileWritingLosesNoCommittedRow) {
  GenerateFreeText(u"Nuevo");
  std::mt19937 random(7);
  int hotJournals = 0;
  int nextRow = 0;
  std::vector<int> committed;
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    TFGuardarSQLite dialog(nullptr);  // made here, so that the child touches no new widgets
    dialog.Tipo = 0;
    dialog.Fecha = 45000.5;
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const int first = nextRow;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(report[0]);
      static YesToAll yes;
      SetPrompter(&yes);
      for (int i = first;; ++i) {
        dialog.Contenido = Content(i);
        dialog.ENombre->SetText(i % 2 == 0 ? UTF8ToUnicodeString("Fila " + std::to_string(i))
                                           : UnicodeString(u"Fija"));
        dialog.BAceptarClick(nullptr);
        if (write(report[1], &i, sizeof i) != sizeof i) _exit(1);
      }
    }
    close(report[1]);
    // A few saves first, then the kill at a moment of its own within the next one or two.
    int seen = -1;
    for (int k = 0; k < 4; ++k) ASSERT_EQ(read(report[0], &seen, sizeof seen), sizeof seen);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    for (int i; read(report[0], &i, sizeof i) == sizeof i;) seen = i;
    close(report[0]);
    for (int i = first; i <= seen; ++i) committed.push_back(i);
    nextRow = seen + 2;  // the save in progress may or may not have been committed
    if (std::filesystem::exists(DbFile() + "-journal") &&
        std::filesystem::file_size(DbFile() + "-journal") > 0) {
      ++hotJournals;
    }

    EXPECT_EQ(IntegrityCheck(), "ok");
    const std::vector<Row> rows = Rows();
    for (int i : committed) {
      if (i % 2 != 0) continue;
      const std::string name = "Fila " + std::to_string(i);
      bool found = false;
      for (const Row& row : rows) found = found || (row[0].text == name && row[2].text == Content(i));
      EXPECT_TRUE(found) << name;
    }
    // "Fija" once, holding the last overwrite reported, or the one in progress at the kill.
    int lastOverwrite = seen % 2 != 0 ? seen : seen - 1;
    std::vector<std::string> fija;
    for (const Row& row : rows) {
      if (row[0].text == "Fija") fija.push_back(row[2].text);
    }
    ASSERT_EQ(fija.size(), 1u);
    EXPECT_TRUE(fija[0] == Content(lastOverwrite) || fija[0] == Content(seen + 1))
        << fija[0].substr(0, 20);
  }
  RecordProperty("hot_journals_rolled_back", hotJournals);
  std::cout << "kills that left a hot journal: " << hotJournals << " of 5\n";

  const std::size_t stored = Rows().size();
  Browse([stored](TFLeerSQLite& dialog) { EXPECT_EQ(dialog.Registros.size(), stored); });
  Save(u"Después");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Rows().size(), stored + 1);
  EXPECT_EQ(IntegrityCheck(), "ok");
}

// A first save (no data folder yet) killed with SIGKILL at a moment of its own near its start,
// over and over: while the folder, the file and the table are being made, or the row written.
// Whatever the kill left (nothing, an empty folder, an empty file, a table without rows), the
// next save through the menu stores its row and the list shows it.
TEST_F(DatabaseFault, AFirstSaveKilledAtItsStartLeavesNothingInTheWay) {
  GenerateFreeText(u"Nuevo");
  int leftWithoutTable = 0;
  for (int round = 0; round < 16; ++round) {
    SCOPED_TRACE(round);
    std::filesystem::remove_all(Home() + "/Klemvarto");
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(started[0]);
      static YesToAll yes;
      SetPrompter(&yes);
      if (write(started[1], "s", 1) != 1) _exit(1);
      TFGuardarSQLite dialog(nullptr);
      dialog.Contenido = "primera";
      dialog.ENombre->SetText(u"Primera");
      dialog.BAceptarClick(nullptr);
      _exit(0);
    }
    close(started[1]);
    char byte = 0;
    ASSERT_EQ(read(started[0], &byte, 1), 1);
    close(started[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(round * 250));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (DbFileExists() && std::filesystem::file_size(DbFile()) == 0) ++leftWithoutTable;

    Save(u"Después");
    EXPECT_TRUE(Boxes().empty());
    std::vector<std::string> names = Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Después"), 1);
    Browse([](TFLeerSQLite& dialog) {
      bool listed = false;
      for (const TDatosSimbolo& record : dialog.Registros) listed |= record.Nombre == u"Después";
      EXPECT_TRUE(listed);
    });
    EXPECT_TRUE(Boxes().empty());
  }
  RecordProperty("kills_that_left_an_empty_file", leftWithoutTable);
  std::cout << "kills that left an empty qr.bd: " << leftWithoutTable << " of 16\n";
}

}  // namespace
}  // namespace faults
