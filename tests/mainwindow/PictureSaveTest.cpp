// "Guardar como...", the two SVG exports and the close question: the files they write (read
// back with Qt and a real QR decoder), the shared dialog's settings from one use to the next,
// and every failure ending in a message that keeps the picture marked as unsaved.
#include <QImage>
#include <QString>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <utility>

#include <unistd.h>

#include "Internal.h"
#include "tests/mainwindow/WindowCommandsFixture.h"

namespace window_commands {
namespace {

using PictureSave = WindowTest;

constexpr char16_t kPictureFilter[] =
    u"Portable Network Graphics (*.png)|*.png|Windows Bitmap (*.bmp)|*.bmp";
constexpr char16_t kSvgFilter[] = u"Scalable Vector Graphics (*.svg)|*.svg";
constexpr char16_t kSaveError[] = u"Error al guardar el archivo.";
constexpr char16_t kOnlyPngOrBmp[] = u"Solo se pueden guardar imágenes con extensión .png o .bmp.";

UnicodeString Wide(const fs::path& path) { return UTF8ToUnicodeString(path.string()); }

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every name in the folder, to see that a failure left nothing behind.
std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// The message of a file that could not be written, with the system's reason.
UnicodeString CannotWrite(const fs::path& file, int error) {
  return u"No se pudo escribir el archivo \"" + Wide(file) + u"\".\n" +
         NarrowToUnicode(std::strerror(error));
}

// ---- nothing to save yet ----

TEST_F(PictureSave, NothingOpensBeforeTheFirstGeneration) {
  form->Guardar1->Click();
  form->ExportaraSVG72dpi1->Click();
  form->ExportaraSVG96dpi1->Click();
  EXPECT_TRUE(prompter.saveDialogsSeen.empty());
  EXPECT_TRUE(prompter.boxes.empty());
}

// A first generation that fails leaves a caption but no picture: "Guardar como..." says there is
// nothing to save before it asks for a name, writes nothing over an earlier file of either
// format, and the picture does not count as saved; the export has no symbol to write.
TEST_F(PictureSave, APictureNeverDrawnIsRefusedWithoutADialog) {
  form->ComboBox1->SetItemIndex(0);  // "Bajo", whose largest symbol holds 7,089 digits
  form->Memo1->SetText(UnicodeString(7090, u'7'));
  form->Button1->Click();
  ASSERT_EQ(TakeBoxes().size(), 1u);  // the encoder's refusal
  ASSERT_EQ(form->Panel5->Caption(), u"Texto libre");
  ASSERT_EQ(form->Image1->Picture()->Bitmap()->Width(), 0);
  const std::string earlier = "the earlier file";
  for (const char* name : {"anterior.bmp", "anterior.png"}) {
    std::ofstream(scratch / name, std::ios::binary) << earlier;
  }

  form->Guardar1->Click();
  EXPECT_EQ(TakeBoxes(), BoxList{WindowBox(u"No hay ninguna imagen que guardar.", kSaveError)});
  form->ExportaraSVG96dpi1->Click();
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_TRUE(prompter.saveDialogsSeen.empty());
  EXPECT_EQ(form->PictureFileName, u"");
  EXPECT_FALSE(form->ImageChanged);
  EXPECT_EQ(Names(scratch), (std::set<std::string>{"anterior.bmp", "anterior.png"}));
  for (const char* name : {"anterior.bmp", "anterior.png"}) {
    EXPECT_EQ(Contents(scratch / name), earlier) << name;
  }
}

// An all-empty business card leaves no symbol but sets the bar caption: the export has nothing
// to write, while the picture from before can still be saved.
TEST_F(PictureSave, AnEmptyCardLeavesOnlyThePictureToSave) {
  Generate(u"HELLO");
  const QImage shown = Shown(form);
  form->PageControl2->SetActivePageIndex(1);
  form->Button1->Click();
  ASSERT_EQ(form->Symbol, nullptr);
  ASSERT_EQ(form->Panel5->Caption(), u"Tarjeta de visita");

  form->ExportaraSVG96dpi1->Click();
  EXPECT_TRUE(prompter.saveDialogsSeen.empty());

  const fs::path file = scratch / "before.png";
  prompter.QueueSaveFile(Wide(file));
  form->Guardar1->Click();
  EXPECT_TRUE(SamePixels(QImage(QString::fromStdString(file.string())), shown));
  EXPECT_TRUE(prompter.boxes.empty());
}

// ---- what the files hold ----

TEST_F(PictureSave, PicturesAreRealPngOrBmpFilesOfTheShownPicture) {
  Generate(u"HELLO");
  const struct {
    const char* name;
    const char* magic;
    const char* format;
  } rows[] = {
      {"Símbolo.PNG", "\x89PNG\r\n\x1a\n", "png"},
      {"x.bmp", "BM", "bmp"},
      {"Mixto.Bmp", "BM", "bmp"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    form->ImageChanged = true;
    const fs::path file = scratch / row.name;
    prompter.QueueSaveFile(Wide(file));
    form->Guardar1->Click();
    EXPECT_TRUE(prompter.boxes.empty());
    EXPECT_FALSE(form->ImageChanged);
    EXPECT_EQ(form->PictureFileName, Wide(file));
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(Contents(file).rfind(row.magic, 0), 0u);
    QImage read(QString::fromStdString(file.string()), row.format);
    EXPECT_TRUE(SamePixels(read, Shown(form)));
    if (HaveZbar()) {
      EXPECT_EQ(Decode(file), "HELLO");
    }
  }
}

TEST_F(PictureSave, SvgExportWritesTheSymbolAtTheChosenResolution) {
  Generate(u"HELLO");
  const struct {
    const char* name;
    TMenuItem* TForm_QR::*item;
    int dpi;
    const char* root;
  } rows[] = {
      {"Símbolo ñ.svg", &TForm_QR::ExportaraSVG96dpi1, 96,
       "<svg width=\"4.60cm\" height=\"4.60cm\" viewBox=\"0 0 29 29\" "},
      {"código €.svg", &TForm_QR::ExportaraSVG72dpi1, 72,
       "<svg width=\"6.14cm\" height=\"6.14cm\" viewBox=\"0 0 29 29\" "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    form->ImageChanged = true;
    const fs::path file = scratch / row.name;  // the name exactly, in the system's encoding
    prompter.QueueSaveFile(Wide(file));
    (form->*row.item)->Click();
    EXPECT_TRUE(prompter.boxes.empty());
    EXPECT_FALSE(form->ImageChanged);
    EXPECT_EQ(form->Dpi, row.dpi);
    const std::string svg = Contents(file);
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n", 0), 0u);
    EXPECT_NE(svg.find(row.root), std::string::npos) << svg.substr(0, 400);
  }
  EXPECT_EQ(Names(scratch), (std::set<std::string>{"Símbolo ñ.svg", "código €.svg"}));
}

// Settings the picture refuses would give a broken SVG (wrapped coordinates, a view box smaller
// than the symbol): the export refuses them as the picture does, with the picture's message.
TEST_F(PictureSave, SvgExportRefusesTheSettingsThePictureRefuses) {
  const struct {
    const char* name;
    int margin;
    const char16_t* moduleSize;
    const char16_t* refusal;
  } rows[] = {
      {"the largest margin", 2147483647, u"6",
       u"La imagen sería demasiado grande para mostrarla: reduzca el tamaño del módulo o el "
       u"margen."},
      {"a stored negative margin", -5, u"6", u"El margen no puede ser negativo."},
      {"module size 0", 4, u"0", u"El tamaño del módulo debe ser de al menos 1 píxel."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Generate(u"HELLO");
    form->Margen = row.margin;
    form->Edit1->SetText(row.moduleSize);
    form->ModuleSize = StrToIntDef(row.moduleSize, 6);
    form->Button1->Click();
    const BoxList refused{AppMessage(row.refusal)};
    EXPECT_EQ(TakeBoxes(), refused);
    ASSERT_NE(form->Symbol, nullptr);  // encoded, only its picture refused
    form->ImageChanged = true;
    const fs::path file = scratch / "refused.svg";
    prompter.QueueSaveFile(Wide(file));
    form->ExportaraSVG96dpi1->Click();
    EXPECT_EQ(TakeBoxes(), refused);
    EXPECT_TRUE(form->ImageChanged);
    EXPECT_FALSE(fs::exists(file));
    form->Margen = 4;
    form->Edit1->SetText(u"6");
    form->ModuleSize = 6;
  }
}

// ---- the shared dialog ----

TEST_F(PictureSave, TheSharedDialogKeepsItsSettingsFromOneUseToTheNext) {
  Generate(u"HELLO");
  const UnicodeString png = Wide(scratch / "a.png");
  const UnicodeString svg = Wide(scratch / "b.svg");

  prompter.QueueSaveFile(png);
  form->Guardar1->Click();
  prompter.QueueSaveFile(std::nullopt);
  form->Guardar1->Click();
  prompter.QueueSaveFile(svg);
  form->ExportaraSVG96dpi1->Click();
  prompter.QueueSaveFile(svg);  // accepted as proposed: an SVG name is no picture
  form->Guardar1->Click();
  prompter.QueueSaveFile(std::nullopt);
  form->ExportaraSVG72dpi1->Click();

  const struct {
    UnicodeString filter, defaultExt, fileName;
  } expected[] = {
      {kPictureFilter, u"png", u""},
      {kPictureFilter, u"png", png},
      {kSvgFilter, u"svg", u"*.svg"},
      {kPictureFilter, u"svg", svg},
      {kSvgFilter, u"svg", u"*.svg"},
  };
  ASSERT_EQ(prompter.saveDialogsSeen.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const auto& seen = prompter.saveDialogsSeen[i];
    EXPECT_EQ(seen.filter, expected[i].filter);
    EXPECT_EQ(seen.defaultExt, expected[i].defaultExt);
    EXPECT_EQ(seen.fileName, expected[i].fileName);
    EXPECT_EQ(seen.options, ofOverwritePrompt | ofHideReadOnly | ofEnableSizing);
  }
  EXPECT_EQ(prompter.boxes, BoxList{WindowBox(kOnlyPngOrBmp, kSaveError)});
  EXPECT_EQ(Contents(scratch / "b.svg").rfind("<?xml", 0), 0u);  // still the SVG
  EXPECT_EQ(form->PictureFileName, svg);
}

// ---- failures: a message, nothing left behind, the picture still unsaved ----

TEST_F(PictureSave, OnlyPngAndBmpNamesAreSaved) {
  Generate(u"HELLO");
  for (const char* name : {"x.jpg", "sin extension", "x.png.txt"}) {
    SCOPED_TRACE(name);
    const fs::path file = scratch / name;
    prompter.QueueSaveFile(Wide(file));
    form->Guardar1->Click();
    EXPECT_EQ(TakeBoxes(), BoxList{WindowBox(kOnlyPngOrBmp, kSaveError)});
    EXPECT_TRUE(form->ImageChanged);
    EXPECT_EQ(form->PictureFileName, Wide(file));
  }
  EXPECT_TRUE(Names(scratch).empty());
}

TEST_F(PictureSave, AFailedPictureWriteIsShownAndKeepsThePictureUnsaved) {
  Generate(u"HELLO");
  fs::create_directory(scratch / "carpeta.bmp");
  const std::pair<fs::path, int> files[] = {{scratch / "no existe" / "x.png", ENOENT},
                                            {scratch / "carpeta.bmp", EISDIR}};
  for (const auto& [file, error] : files) {
    SCOPED_TRACE(file.string());
    prompter.QueueSaveFile(Wide(file));
    form->Guardar1->Click();
    EXPECT_EQ(TakeBoxes(), BoxList{WindowBox(CannotWrite(file, error), kSaveError)});
    EXPECT_TRUE(form->ImageChanged);
  }
  EXPECT_EQ(Names(scratch), std::set<std::string>{"carpeta.bmp"});
  EXPECT_TRUE(fs::is_directory(scratch / "carpeta.bmp"));
}

TEST_F(PictureSave, AFailedSvgExportIsShownAndKeepsThePictureUnsaved) {
  Generate(u"HELLO");
  fs::create_directory(scratch / "carpeta.svg");
  fs::create_directory(scratch / "solo lectura");
  fs::permissions(scratch / "solo lectura", fs::perms::owner_read | fs::perms::owner_exec);
  // Each with the system's reason, as opening it for writing gives it.
  std::vector<std::pair<fs::path, int>> files = {{scratch / "no existe" / "x.svg", ENOENT},
                                                 {scratch / "carpeta.svg", EISDIR}};
  // The superuser writes into read-only folders anyway.
  if (geteuid() != 0) files.push_back({scratch / "solo lectura" / "x.svg", EACCES});
  for (const auto& [file, error] : files) {
    SCOPED_TRACE(file.string());
    prompter.QueueSaveFile(Wide(file));
    form->ExportaraSVG96dpi1->Click();
    EXPECT_EQ(TakeBoxes(), BoxList{WindowBox(CannotWrite(file, error), u"Exporta_SVG")});
    EXPECT_TRUE(form->ImageChanged);
  }
  EXPECT_EQ(Names(scratch), (std::set<std::string>{"carpeta.svg", "solo lectura"}));
  EXPECT_TRUE(fs::is_empty(scratch / "solo lectura"));
  fs::permissions(scratch / "solo lectura", fs::perms::owner_all);
}

// ---- the close question ----

// Whatever the road, the window closes and the close action is left as it came.
TEST_F(PictureSave, TheCloseQuestionNeverKeepsTheWindowOpen) {
  const struct {
    const char* name;
    bool generate;
    std::optional<int> answer;
    bool saveDialog;
    std::optional<UnicodeString> chosen;
  } rows[] = {
      {"no picture", false, std::nullopt, false, std::nullopt},
      {"No", true, IDNO, false, std::nullopt},
      {"Yes, then the save cancelled", true, IDYES, true, std::nullopt},
      {"Yes, then saved", true, IDYES, true, Wide(scratch / "cerrar.png")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    delete form;
    form = new TForm_QR(Application);
    form->Show();
    if (row.generate) Generate(u"HELLO");
    if (row.answer) prompter.QueueAnswer(*row.answer);
    if (row.saveDialog) prompter.QueueSaveFile(row.chosen);
    const std::size_t dialogsBefore = prompter.saveDialogsSeen.size();

    bool closeRan = false;
    TCloseAction actionAfter = caNone;
    TCloseEvent handler = form->OnClose;
    form->OnClose = [&closeRan, &actionAfter, handler](TObject* sender, TCloseAction& action) {
      handler(sender, action);
      closeRan = true;
      actionAfter = action;
    };
    form->Close();

    EXPECT_TRUE(closeRan);
    EXPECT_EQ(actionAfter, caHide);
    EXPECT_FALSE(WidgetOf(form)->isVisible());
    if (row.answer) {
      EXPECT_EQ(TakeBoxes(), BoxList{WindowBox(u"¿Desea guardar los cambios de la imagen?",
                                               u"Pixmarko", MB_YESNO | MB_ICONQUESTION)});
    } else {
      EXPECT_TRUE(TakeBoxes().empty());
    }
    EXPECT_EQ(prompter.saveDialogsSeen.size() - dialogsBefore, row.saveDialog ? 1u : 0u);
    if (row.chosen) {
      EXPECT_TRUE(fs::exists(scratch / "cerrar.png"));
    }
  }
}

// After a save or an export the picture is safe: closing asks nothing.
TEST_F(PictureSave, ClosingAfterASaveOrAnExportAsksNothing) {
  for (TMenuItem* TForm_QR::*item : {&TForm_QR::Guardar1, &TForm_QR::ExportaraSVG72dpi1}) {
    delete form;
    form = new TForm_QR(Application);
    Generate(u"HELLO");
    prompter.QueueSaveFile(Wide(scratch / (form->*item)->Name()) +
                           (item == &TForm_QR::Guardar1 ? u".png" : u".svg"));
    (form->*item)->Click();
    ASSERT_FALSE(form->ImageChanged);
    form->Close();
    EXPECT_TRUE(prompter.boxes.empty()) << (form->*item)->Name();
  }
}

}  // namespace
}  // namespace window_commands
