// The main window's everyday commands, driven as a person drives them: the colour swatches,
// "Generar" and the level, the number boxes, the "Edición" menu, the copies, the web link,
// "Salir" and the re-centring on resize.
#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

#include "mainwindow/WebLinks.h"
#include "BitmapAccess.h"
#include "Internal.h"
#include "tests/mainwindow/WindowCommandsFixture.h"

namespace window_commands {
namespace {

using Commands = WindowTest;

constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;

std::array<int, 4> Rgba(const int (&rgba)[4]) { return {rgba[0], rgba[1], rgba[2], rgba[3]}; }

// ---- colour swatches ----

TEST_F(Commands, CancelledColourDialogOrAnotherSenderChangesNothing) {
  Generate(u"HELLO");
  form->ImageChanged = false;  // a regeneration would set it again
  const QImage picture = Shown(form);

  prompter.QueueColor(std::nullopt);
  form->Panel1->Click();
  prompter.QueueColor(std::nullopt);
  form->Panel2->Click();
  prompter.QueueColor(kRed);  // chosen, but the sender is no swatch
  form->Panel1Click(form->Button1);

  EXPECT_EQ(prompter.colorDialogsSeen, 3);
  EXPECT_EQ(Rgba(form->ColorFondoRGBA), (std::array<int, 4>{255, 255, 255, 255}));
  EXPECT_EQ(Rgba(form->ColorSimboloRGBA), (std::array<int, 4>{0, 0, 0, 255}));
  EXPECT_EQ(form->Panel1->Color(), clWhite);
  EXPECT_EQ(form->Panel2->Color(), clBlack);
  EXPECT_FALSE(form->ImageChanged);
  EXPECT_TRUE(SamePixels(Shown(form), picture));
  EXPECT_TRUE(prompter.boxes.empty());
}

// Red for the symbol, then blue for the background: each choice shows at once, in the swatch,
// the colour array and every pixel of the picture (quiet zone included).
TEST_F(Commands, ChosenColourGoesToItsSwatchArrayAndPictureAtOnce) {
  Generate(u"HELLO");
  const int m = 4 * 6;  // the quiet zone; the finder pattern's dark corner is at (m, m)

  prompter.QueueColor(kRed);
  form->Panel2->Click();
  EXPECT_EQ(Rgba(form->ColorSimboloRGBA), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(form->Panel2->Color(), kRed);
  const TBitmap* shown = form->Image1->Picture()->Bitmap();
  EXPECT_EQ(BitmapAccess::Pixel(*shown, m, m), kRed);
  EXPECT_EQ(BitmapAccess::Pixel(*shown, 0, 0), clWhite);

  prompter.QueueColor(kBlue);
  form->Panel1->Click();
  EXPECT_EQ(Rgba(form->ColorFondoRGBA), (std::array<int, 4>{0, 0, 255, 255}));
  EXPECT_EQ(Rgba(form->ColorSimboloRGBA), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(form->Panel1->Color(), kBlue);
  shown = form->Image1->Picture()->Bitmap();
  ASSERT_EQ(shown->Width(), 174);
  int red = 0, blue = 0;
  for (int y = 0; y < shown->Height(); ++y) {
    for (int x = 0; x < shown->Width(); ++x) {
      TColor c = BitmapAccess::Pixel(*shown, x, y);
      red += c == kRed;
      blue += c == kBlue;
    }
  }
  EXPECT_EQ(red + blue, 174 * 174);
  EXPECT_GT(red, 0);
  EXPECT_EQ(BitmapAccess::Pixel(*shown, 173, 173), kBlue);  // the bottom-right quiet zone too
  EXPECT_TRUE(form->ImageChanged);
  EXPECT_TRUE(prompter.boxes.empty());
}

// On an empty page the generator refuses, but the colour stays chosen.
TEST_F(Commands, ColourChosenOnAnEmptyPageIsKept) {
  prompter.QueueColor(kRed);
  form->Panel2->Click();
  EXPECT_EQ(Rgba(form->ColorSimboloRGBA), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(form->Panel2->Color(), kRed);
  // The generator's own refusal.
  EXPECT_EQ(prompter.boxes, BoxList{AppMessage(u"No hay nada que codificar como Texto libre.")});
  EXPECT_EQ(form->Symbol, nullptr);
}

// The swatch command catches nothing: the application's exception box shows the failure.
TEST_F(Commands, ColourCommandLeavesGeneratorFailuresToTheExceptionBox) {
  form->Memo1->SetText(u"\xD800");
  prompter.QueueColor(kRed);
  form->Panel2->Click();
  EXPECT_EQ(prompter.boxes, BoxList{AppExceptionBox(u"bad conversion")});
  EXPECT_EQ(Rgba(form->ColorSimboloRGBA), (std::array<int, 4>{255, 0, 0, 255}));
}

// ---- "Generar" and the level ----

TEST_F(Commands, GenerationFailuresAreShownWithAndWithoutThePrefix) {
  const struct {
    const char* name;
    std::function<void(TForm_QR*)> act;
    UnicodeString text;
  } rows[] = {
      {"Generar", [](TForm_QR* f) { f->Button1->Click(); },
       u"Error al generar el símbolo; con mensaje: bad conversion"},
      {"level", [](TForm_QR* f) { f->ComboBox1->UserSelects(3); }, u"bad conversion"},
  };
  form->Memo1->SetText(u"A\xD800" u"B");  // an unpaired surrogate cannot become UTF-8
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    row.act(form);
    EXPECT_EQ(TakeBoxes(), BoxList{WindowBox(row.text, u"Error")});
    EXPECT_EQ(form->Symbol, nullptr);
  }
}

TEST_F(Commands, LevelChangeRegeneratesTheSameTextAtOnce) {
  Generate(u"hola, mundo de pixmarko");  // 23 bytes: version 2 at "Medio"
  ASSERT_EQ(form->NivelError, 1);
  const int mediumWidth = form->Symbol->width;

  form->ComboBox1->UserSelects(3);  // "Mejor"
  EXPECT_TRUE(prompter.boxes.empty());
  EXPECT_EQ(form->NivelError, 3);
  ASSERT_NE(form->Symbol, nullptr);
  EXPECT_GT(form->Symbol->width, mediumWidth);
  EXPECT_EQ(form->Image1->Width(), (form->Symbol->width + 8) * 6);
  EXPECT_EQ(form->Contenido, "hola, mundo de pixmarko");
}

// ---- the number boxes ----

TEST_F(Commands, NumberBoxesStoreWhatIsTypedWithoutGenerating) {
  Generate(u"HELLO");
  const UnicodeString status = form->StatusBar1->SimpleText();
  const struct {
    const char* name;
    TEdit* TForm_QR::*edit;
    int TForm_QR::*field;
    UnicodeString typed;
    int expected;
  } rows[] = {
      {"module size emptied", &TForm_QR::Edit1, &TForm_QR::ModuleSize, u"", 6},
      {"module size 0", &TForm_QR::Edit1, &TForm_QR::ModuleSize, u"0", 0},
      {"module size 12", &TForm_QR::Edit1, &TForm_QR::ModuleSize, u"12", 12},
      {"module size too long", &TForm_QR::Edit1, &TForm_QR::ModuleSize, u"99999999999", 6},
      {"margin emptied", &TForm_QR::Edit2, &TForm_QR::Margen, u"", 2},
      {"margin 0", &TForm_QR::Edit2, &TForm_QR::Margen, u"0", 0},
      {"margin 7", &TForm_QR::Edit2, &TForm_QR::Margen, u"7", 7},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    form->*row.field = -1;
    (form->*row.edit)->UserTypes(row.typed);
    EXPECT_EQ(form->*row.field, row.expected);
  }
  EXPECT_EQ(form->StatusBar1->SimpleText(), status);  // the picture was not made again
  EXPECT_TRUE(prompter.boxes.empty());
}

// A text set by the program is not the user's: the fields keep their values.
TEST_F(Commands, NumberBoxesIgnoreTextsSetByTheProgram) {
  form->Edit1->SetText(u"9");
  form->Edit2->SetText(u"9");
  EXPECT_EQ(form->ModuleSize, 6);
  EXPECT_EQ(form->Margen, 4);
}

TEST_F(Commands, SwitchingTheLeftPagesRereadsTheModuleSizeBox) {
  form->Edit1->UserTypes(u"8");
  for (int page : {1, 0}) {
    form->ModuleSize = 3;
    form->PageControl1->UserSelectsPage(page);
    EXPECT_EQ(form->ModuleSize, 8) << "page " << page;
  }
}

// ---- the "Edición" menu ----

TEST_F(Commands, EditMenuShowsItsPages) {
  const struct {
    const char* name;
    TMenuItem* TForm_QR::*item;
    int before1, before2, after1, after2;
  } rows[] = {
      {"Texto libre", &TForm_QR::extolibre1, 1, 1, 0, 0},
      {"Tarjeta de visita", &TForm_QR::arjetadevisita1, 1, 0, 0, 1},
      {"Propiedades", &TForm_QR::Propiedades1, 0, 1, 1, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    form->PageControl1->SetActivePageIndex(row.before1);
    form->PageControl2->SetActivePageIndex(row.before2);
    (form->*row.item)->Click();
    EXPECT_EQ(form->PageControl1->ActivePageIndex(), row.after1);
    EXPECT_EQ(form->PageControl2->ActivePageIndex(), row.after2);
  }
}

// Both copies put the picture exactly as shown, quiet zone included, on the clipboard.
TEST_F(Commands, CopiesPutTheShownPictureOnTheClipboard) {
  Generate(u"HELLO");
  for (TMenuItem* item : {form->Copiar1, form->Copiar2}) {
    SCOPED_TRACE(item->Name());
    QGuiApplication::clipboard()->clear();
    item->Click();
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.width(), 174);
    EXPECT_EQ(copied.height(), 174);
    EXPECT_TRUE(SamePixels(copied, Shown(form)));
  }
}

TEST_F(Commands, WebLinkOpensTheProductPage) {
  form->Label14->Click();
  ASSERT_EQ(prompter.urlsOpened.size(), 1u);
  EXPECT_EQ(prompter.urlsOpened[0], UnicodeString(kProductPageUrl));
  EXPECT_TRUE(prompter.boxes.empty());
}

// "Salir" closes through the close event, so an unsaved picture is asked about first.
TEST_F(Commands, SalirClosesTheWindowThroughTheCloseQuestion) {
  form->Show();
  Generate(u"HELLO");
  prompter.QueueAnswer(IDNO);
  form->Salir1->Click();
  EXPECT_EQ(prompter.boxes, BoxList{WindowBox(u"¿Desea guardar los cambios de la imagen?",
                                              u"Pixmarko", MB_YESNO | MB_ICONQUESTION)});
  EXPECT_FALSE(WidgetOf(form)->isVisible());
}

// ---- resizing ----

int Centred(int box, int picture) { return std::max(0, (box - picture) / 2); }

TEST_F(Commands, ResizeCentresThePictureOrPutsItAtZeroWhereItDoesNotFit) {
  form->Show();
  const struct {
    const char* name;
    int moduleSize, width, height;
    bool fitsAcross, fitsDown;
  } rows[] = {
      {"fits both ways", 6, 1100, 800, true, true},          // 174 x 174
      {"too wide and too high", 30, 820, 600, false, false},  // 870 x 870
      {"too high only", 30, 1400, 600, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    form->ModuleSize = row.moduleSize;
    Generate(u"HELLO");
    form->Image1->SetLeft(3);  // somewhere else, so that only the resize can centre it
    form->Image1->SetTop(3);
    form->SetWidth(row.width);
    form->SetHeight(row.height);
    Application->ProcessMessages();
    const TControl* box = form->ScrollBox1;
    const TControl* image = form->Image1;
    ASSERT_EQ(image->Width(), 29 * row.moduleSize);
    EXPECT_EQ(image->Top(), Centred(box->Height(), image->Height()));
    EXPECT_EQ(image->Left(), Centred(box->Width(), image->Width()));
    EXPECT_EQ(image->Left() > 0, row.fitsAcross);
    EXPECT_EQ(image->Top() > 0, row.fitsDown);
  }
}

}  // namespace
}  // namespace window_commands
