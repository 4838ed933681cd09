// The main window's everyday commands: generating (button, level, colour swatches), the
// module-size and margin boxes, page navigation, clipboard copies, the web link, leaving, and
// re-centring the picture on resize.
#include <exception>

#include "mainwindow/UPpal.h"
#include "mainwindow/WebLinks.h"
#include "symbol/Generator.h"
#include "symbol/TextConv.h"
#include "symbol/Writesvg.h"

namespace {

// Runs the generator and shows a failure that leaves it under "Error", its text after prefix.
void GenerateShowingFailures(TForm_QR* form, const UnicodeString& prefix) {
  try {
    GenerateSymbol(form);
  } catch (const Exception& e) {
    MessageBoxW(form->Handle(), (prefix + e.Message()).c_str(), u"Error", MB_OK | MB_ICONERROR);
  } catch (const std::exception& e) {
    MessageBoxW(form->Handle(), (prefix + NarrowToUnicode(e.what())).c_str(), u"Error",
                MB_OK | MB_ICONERROR);
  }
}

void CopyPictureToClipboard(TForm_QR* form) {
  Clipboard()->Assign(form->Image1->Picture()->Bitmap());
}

}  // namespace

void TForm_QR::Button1Click(TObject*) {
  GenerateShowingFailures(this, u"Error al generar el símbolo; con mensaje: ");
}

void TForm_QR::ComboBox1Change(TObject*) { GenerateShowingFailures(this, u""); }

// Both swatches: the Tag tells which colour the swatch drives (0: symbol, else background).
// The dialog opens with the colour chosen in it last. The generator's failures are left to the
// application's standard handling.
void TForm_QR::Panel1Click(TObject* Sender) {
  if (!ColorDialog1->Execute()) return;
  TPanel* swatch = ControlAs<TPanel>(Sender);
  if (swatch == nullptr) return;
  int* target = swatch->Tag() != 0 ? ColorFondoRGBA : ColorSimboloRGBA;
  TColor color = ColorDialog1->Color();
  UnicodeString hex = FormatW("%06X", static_cast<unsigned>(color));
  SetColorFromHex(this, target, WideToNarrow(hex.c_str()).c_str());
  swatch->SetColor(color);
  swatch->Invalidate();
  GenerateSymbol(this);
}

// Also PageControl1's OnChange: switching the left pages re-reads the box.
void TForm_QR::Edit1Change(TObject*) {
  if (!Edit1->Modified()) return;
  ModuleSize = StrToIntDef(Edit1->Text(), 6);
}

void TForm_QR::Edit2Change(TObject*) {
  if (!Edit2->Modified()) return;
  Margen = StrToIntDef(Edit2->Text(), 2);
}

void TForm_QR::extolibre1Click(TObject*) {
  PageControl1->SetActivePageIndex(0);
  PageControl2->SetActivePageIndex(0);
}

void TForm_QR::arjetadevisita1Click(TObject*) {
  PageControl1->SetActivePageIndex(0);
  PageControl2->SetActivePageIndex(1);
}

void TForm_QR::Propiedades1Click(TObject*) { PageControl1->SetActivePageIndex(1); }

void TForm_QR::Copiar1Click(TObject*) { CopyPictureToClipboard(this); }

void TForm_QR::Copiar2Click(TObject*) { CopyPictureToClipboard(this); }

// A browser that cannot be started shows nothing.
void TForm_QR::Label14Click(TObject*) {
  ShellExecuteW(Handle(), u"open", kProductPageUrl, nullptr, nullptr, SW_SHOWNORMAL);
}

void TForm_QR::Salir1Click(TObject*) { Close(); }

void TForm_QR::FormResize(TObject*) { CenterPicture(this); }
