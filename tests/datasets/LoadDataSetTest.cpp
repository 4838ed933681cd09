// "Ver datos guardados": a data set chosen in the browse dialog comes back into the main
// window; a refused choice changes nothing; failures are shown under "Lectura de datos.".
#include "datasets/DataSetTransfer.h"
#include "mainwindow/UPpal.h"
#include "tests/datasets/BrowseFixture.h"

namespace browsetest {
namespace {

using Names = std::vector<std::string>;

// What the load writes into the window, to compare a window before and after.
struct WindowInputs {
  // contentType is PageControl2's page, which the load picks from the stored type (0 for free
  // text, 1 for a card in the tests below); page is PageControl1's page, which a load sets back to
  // 0.
  int contentType, page;
  UnicodeString memo;
  std::vector<UnicodeString> card;
  TColor fondo, simbolo;
  // The four RGBA values are copied out of the form's arrays, so a later change to those arrays
  // shows up when two snapshots are compared.
  std::vector<int> fondoRGBA, simboloRGBA;
  int level;
  UnicodeString moduleText, marginText;
  int moduleSize, margen;

  // The defaulted equality compares every field, so one changed input is enough to fail a
  // before/after check.
  bool operator==(const WindowInputs&) const = default;
};

// The order here is the order in which stored lines fill the fields: the first line goes to Edit3
// and the tenth to Edit13.
std::vector<TEdit*> CardFields(TForm_QR& form) {
  return {form.Edit3, form.Edit4,  form.Edit5,  form.Edit6,  form.Edit7,
          form.Edit8, form.Edit10, form.Edit11, form.Edit12, form.Edit13};
}

WindowInputs Inputs(TForm_QR& form) {
  // The initialisers follow WindowInputs' field order; card is left empty here and filled from the
  // edits below.
  WindowInputs inputs{form.PageControl2->ActivePageIndex(),
                      form.PageControl1->ActivePageIndex(),
                      form.Memo1->Text(),
                      {},
                      form.Panel1->Color(),
                      form.Panel2->Color(),
                      {form.ColorFondoRGBA, form.ColorFondoRGBA + 4},
                      {form.ColorSimboloRGBA, form.ColorSimboloRGBA + 4},
                      form.ComboBox1->ItemIndex(),
                      form.Edit1->Text(),
                      form.Edit2->Text(),
                      form.ModuleSize,
                      form.Margen};
  for (TEdit* field : CardFields(form)) inputs.card.push_back(field->Text());
  return inputs;
}

// Chooses the row of that name in the dialog, as a person does, and presses "Seleccionar".
auto Choose(const UnicodeString& search, int row) {
  // search and row are captured by value because the lambda runs later, when the load shows the
  // dialog modally. row is a grid row: 1 is the first listed name.
  return [search, row](TCustomForm& dialog) {
    // An empty search leaves Edit1 alone, so the whole list stays shown.
    if (!search.empty()) FindByName<TEdit>(dialog, "Edit1")->UserTypes(search);
    FindByName<TStringGrid>(dialog, "StringGrid1")->UserSelectsRow(row);
    FindByName<TButton>(dialog, "Button3")->Click();
  };
}

class LoadDataSetTest : public BrowseDataHome {
 protected:
  // The base SetUp runs first; the leftovers set after it give each test values that the load must
  // overwrite or clear.
  void SetUp() override {
    BrowseDataHome::SetUp();
    // Leftovers that the load must clear: a page away from the content, text in every input.
    form.PageControl1->SetActivePageIndex(1);
    form.Memo1->SetText(u"antes");
    for (TEdit* field : CardFields(form)) field->SetText(u"antes");
  }

  // The main window is a fixture member, so it is built with the fixture, before SetUp runs.
  TForm_QR form{Application};
};

TEST_F(LoadDataSetTest, AFreeTextComesBackWithItsSettings) {
  MakeDatabase();
  StoreNames({"aaa"});
  Store({.nombre = "nota", .tipo = "0", .contenido = "línea 1\r\nlínea 2",
         .colorFondo = "16711680",  // pure blue
         .colorSimbolo = "33023",   // red 255, green 128, blue 0
         .nivelError = "2", .moduleSize = "3", .margen = "0"});
  // The listing is sorted by name, so "aaa" is row 1 and "nota" is row 2.
  prompter.QueueModal(Choose(u"", 2));
  // The count is taken before the click so that the check further down shows the browse dialog was
  // freed afterwards.
  const int components = form.ComponentCount();
  form.VerDatosGuardados1->Click();

  EXPECT_TRUE(prompter.AllUsed());
  EXPECT_TRUE(prompter.boxes.empty());
  EXPECT_EQ(form.PageControl2->ActivePageIndex(), 0);
  EXPECT_EQ(form.PageControl1->ActivePageIndex(), 0);
  EXPECT_EQ(form.Memo1->Text(), u"línea 1\r\nlínea 2");
  for (TEdit* field : CardFields(form)) EXPECT_EQ(field->Text(), u"") << field->Name();
  EXPECT_EQ(form.Panel1->Color(), 0xFF0000);
  // The stored number keeps red in its low byte: 16711680 is 0xFF0000, which gives red 0, green 0,
  // blue 255 and alpha 255.
  EXPECT_EQ(std::vector<int>(form.ColorFondoRGBA, form.ColorFondoRGBA + 4),
            (std::vector<int>{0, 0, 255, 255}));
  EXPECT_EQ(form.Panel2->Color(), 0x0080FF);
  EXPECT_EQ(std::vector<int>(form.ColorSimboloRGBA, form.ColorSimboloRGBA + 4),
            (std::vector<int>{255, 128, 0, 255}));
  EXPECT_EQ(form.ComboBox1->ItemIndex(), 2);
  EXPECT_EQ(form.Edit1->Text(), u"3");
  EXPECT_EQ(form.ModuleSize, 3);
  EXPECT_EQ(form.Edit2->Text(), u"0");
  EXPECT_EQ(form.Margen, 0);
  // The symbol is generated again from the loaded text.
  EXPECT_NE(form.Symbol, nullptr);
  EXPECT_EQ(form.Contenido, "línea 1\r\nlínea 2");
  EXPECT_EQ(form.ComponentCount(), components) << "the dialog is deleted";
  EXPECT_EQ(OpenConnections(), 0);
}

TEST_F(LoadDataSetTest, ABusinessCardFillsTheFieldsLineByLine) {
  struct Case {
    const char* what;
    std::string stored;
    std::vector<UnicodeString> fields;
  };
  // Lines split only at line feeds: a carriage return stays in its field, a final line feed adds
  // no field, and lines past the tenth are dropped.
  const Case cases[] = {
      {"three lines", "A\nB\nC", {u"A", u"B", u"C", u"", u"", u"", u"", u"", u"", u""}},
      {"twelve lines", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12",
       {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10"}},
      {"a final line feed", "A\n", {u"A", u"", u"", u"", u"", u"", u"", u"", u"", u""}},
      {"a carriage return stays", "A\r\nB", {u"A\r", u"B", u"", u"", u"", u"", u"", u"", u"", u""}},
      {"empty", "", std::vector<UnicodeString>(10)},
  };
  MakeDatabase();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case empties the table so that its one card is row 1.
    Exec("DELETE FROM DATOS_SIMBOLO");
    Store({.nombre = "tarjeta", .tipo = "1", .contenido = c.stored});
    form.Memo1->SetText(u"antes");
    prompter.QueueModal(Choose(u"", 1));
    form.VerDatosGuardados1->Click();
    EXPECT_EQ(form.PageControl2->ActivePageIndex(), 1);
    EXPECT_EQ(form.Memo1->Text(), u"");
    std::vector<UnicodeString> fields;
    for (TEdit* field : CardFields(form)) fields.push_back(field->Text());
    EXPECT_EQ(fields, c.fields);
  }
  EXPECT_TRUE(prompter.boxes.empty());
}

// A stored card whose ten values (the lines the fields would get) cannot fit any symbol is
// refused with the generator's length message before it reaches the fields: the window keeps
// what it had. Lines past the tenth are never loaded, so they do not count.
TEST_F(LoadDataSetTest, ACardTooLongForAnySymbolIsRefusedAndChangesNothing) {
  const UnicodeString refused =
      u"La longitud del texto excede la cantidad de caracteres máxima que impone la norma: 7089";
  std::string tenShortLines;
  for (int i = 0; i < 10; ++i) tenShortLines += "x\n";
  struct Case {
    const char* what;
    std::string stored;
    bool refused;
  };
  // The counted length is the ten values plus nine units between them: 7080 + 9 = 7089 passes,
  // 7081 + 9 = 7090 is refused, and ten lines of 1,000 give 10,009.
  const Case cases[] = {
      {"7089 units in ten fields", std::string(7080, 'a'), false},
      {"7090", std::string(7081, 'a'), true},
      {"ten lines of 1,000", [] {
         std::string card(1000, 'a');
         for (int i = 1; i < 10; ++i) card += "\n" + std::string(1000, 'a');
         return card;
       }(), true},
      {"a long eleventh line is left", tenShortLines + std::string(100000, 'z'), false},
  };
  MakeDatabase();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Exec("DELETE FROM DATOS_SIMBOLO");
    Store({.nombre = "tarjeta", .tipo = "1", .contenido = c.stored});
    // Each case resets the window to page 0 with "antes" everywhere, so the snapshot is the same
    // kind of window every time.
    form.PageControl2->SetActivePageIndex(0);
    form.Memo1->SetText(u"antes");
    for (TEdit* field : CardFields(form)) field->SetText(u"antes");
    const WindowInputs before = Inputs(form);
    prompter.QueueModal(Choose(u"", 1));
    form.VerDatosGuardados1->Click();
    if (c.refused) {
      EXPECT_EQ(prompter.TakeBoxes(), BoxList{AppMessage(refused)});
      EXPECT_EQ(Inputs(form), before);
    } else {
      EXPECT_EQ(form.PageControl2->ActivePageIndex(), 1);
      // Edit3 gets the whole 7080-character line, or a single "x" in the case with the long
      // eleventh line.
      EXPECT_EQ(form.Edit3->Text().size(), c.stored.size() == 7080 ? 7080u : 1u);
      const BoxList boxes = prompter.TakeBoxes();
      // An accepted card may still fail in the symbol generator, whose box is allowed here; any
      // other box fails the test.
      EXPECT_TRUE(boxes.empty() || boxes.front().caption == u"Error en QRcode_encodeString()")
          << testing::PrintToString(boxes);
    }
  }
}

TEST_F(LoadDataSetTest, ValuesOutsideTheirRangesGoInUnchecked) {
  MakeDatabase();
  // Type 5 and level 9 are outside the ranges the window offers. 83886335 is 0x050000FF, which has
  // seven hex digits.
  Store({.nombre = "raro", .tipo = "5", .contenido = "X\nY", .colorFondo = "83886335",  // 0x050000FF
         .nivelError = "9"});
  const std::vector<int> fondoBefore(form.ColorFondoRGBA, form.ColorFondoRGBA + 4);
  prompter.QueueModal(Choose(u"", 1));
  form.VerDatosGuardados1->Click();
  // The index is -1 because no page stands for type 5; the content still goes to the card fields
  // below.
  EXPECT_EQ(form.PageControl2->ActivePageIndex(), -1) << "no page for type 5";
  EXPECT_EQ(form.Edit3->Text(), u"X");
  EXPECT_EQ(form.Edit4->Text(), u"Y");
  EXPECT_EQ(form.ComboBox1->ItemIndex(), -1);
  // Seven hex digits, which the colour parser refuses: the swatch shows it, the array stays.
  EXPECT_EQ(form.Panel1->Color(), 0x050000FF);
  // The colour parser refuses the value, so the RGBA array keeps what it held before the load.
  EXPECT_EQ(std::vector<int>(form.ColorFondoRGBA, form.ColorFondoRGBA + 4), fondoBefore);
}

TEST_F(LoadDataSetTest, TheSearchedAndDoubleClickedRowIsTheOneLoaded) {
  MakeDatabase();
  for (const char* name : {"alfa", "beta", "gamma", "delta"}) {
    Store({.nombre = name, .contenido = std::string("texto de ") + name});
  }
  prompter.QueueModal([](TCustomForm& dialog) {
    // The filtered list is sorted, so beta is row 1 and delta is row 2; the double-click on row 2
    // loads delta.
    FindByName<TEdit>(dialog, "Edit1")->UserTypes(u"ta");  // beta, delta
    FindByName<TStringGrid>(dialog, "StringGrid1")->UserDoubleClicks(2);
  });
  form.VerDatosGuardados1->Click();
  EXPECT_EQ(form.Memo1->Text(), u"texto de delta");
}

TEST_F(LoadDataSetTest, NoChoiceChangesNothing) {
  MakeDatabase();
  StoreNames({"uno"});
  const WindowInputs before = Inputs(form);
  const int components = form.ComponentCount();
  // These are three ways of leaving the dialog without a choice, and each must leave the window
  // exactly as it was.
  const std::function<void(TCustomForm&)> refusals[] = {
      [](TCustomForm& dialog) { FindByName<TButton>(dialog, "Button2")->Click(); },  // Cancelar
      [](TCustomForm& dialog) { dialog.UserCloses(); },                              // close box
      // "Seleccionar" on a blank row (a search that found nothing).
      [](TCustomForm& dialog) {
        FindByName<TEdit>(dialog, "Edit1")->UserTypes(u"zzz");
        FindByName<TButton>(dialog, "Button3")->Click();
      },
  };
  for (const auto& refusal : refusals) {
    // Each refusal is queued just before its click, so the prompter hands it to that click's
    // dialog.
    prompter.QueueModal(refusal);
    form.VerDatosGuardados1->Click();
    EXPECT_EQ(Inputs(form), before);
  }
  EXPECT_TRUE(prompter.AllUsed());
  EXPECT_TRUE(prompter.boxes.empty());
  EXPECT_EQ(form.ComponentCount(), components);
}

// MakeDatabase is not called, so no file exists; the load shows a notice instead of opening the
// browse dialog.
TEST_F(LoadDataSetTest, NothingStoredYetIsANotice) {
  const WindowInputs before = Inputs(form);
  const int components = form.ComponentCount();
  form.VerDatosGuardados1->Click();
  EXPECT_EQ(prompter.boxes,
            BoxList{MessageBoxOf(form.Handle(), u"Aún no hay datos guardados.",
                                 u"Lectura de datos.", MB_OK | MB_ICONINFORMATION)});
  EXPECT_EQ(Inputs(form), before);
  EXPECT_EQ(form.ComponentCount(), components) << "no dialog left behind";
}

}  // namespace
}  // namespace browsetest
