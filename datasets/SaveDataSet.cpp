// "Guardar datos": the shown symbol's content and settings into the save dialog.
#include <memory>
#include <stdexcept>

#include "datasets/DataSetTransfer.h"
#include "datasets/GuardaDatosSQLite.h"
#include "mainwindow/UPpal.h"

void SaveDataSet(TForm_QR* form) {
  // Nothing was encoded since the last attempt: there is nothing to store.
  if (form->Contenido.empty()) return;
  try {
    // Unwinding deletes the dialog before a failure is shown or passed on.
    auto dialog = std::make_unique<TFGuardarSQLite>(nullptr);
    const int tipo = form->PageControl2->ActivePageIndex();
    dialog->Tipo = tipo;
    if (tipo == 1) {
      // One card value a line in the preview.
      dialog->Memo1->SetText(UTF8ToUnicodeString(ReplaceAll(form->Contenido, "\n", "\r\n")));
    } else {
      dialog->Memo1->SetText(form->Memo1->Text());
    }
    dialog->Contenido = form->Contenido;
    dialog->Fecha = Now();
    dialog->ColorFondo = form->Panel1->Color();
    dialog->ColorSimbolo = form->Panel2->Color();
    dialog->NivelError = form->ComboBox1->ItemIndex();
    dialog->ModuleSize = StrToInt(form->Edit1->Text());
    dialog->Margen = StrToInt(form->Edit2->Text());
    dialog->ShowModal();
  } catch (const std::runtime_error& error) {
    MessageBoxW(form->Handle(), NarrowToUnicode(error.what()).c_str(), u"Error",
                MB_OK | MB_ICONERROR);
  }
}

// An empty pattern leaves the text as it is: it matches nowhere in particular, and taken
// literally it would match forever.
std::string ReplaceAll(std::string text, const std::string& pattern,
                       const std::string& replacement) {
  if (pattern.empty()) return text;
  std::string::size_type position = 0;
  while ((position = text.find(pattern, position)) != std::string::npos) {
    text.replace(position, pattern.size(), replacement);
    position += replacement.size();
  }
  return text;
}

void TForm_QR::GuardarDatos1Click(TObject*) {
  try {
    SaveDataSet(this);
  } catch (const Exception& error) {
    MessageBoxW(Handle(), error.Message().c_str(), u"Error", MB_OK | MB_ICONERROR);
  } catch (const std::exception& error) {
    MessageBoxW(Handle(), NarrowToUnicode(error.what()).c_str(), u"Error", MB_OK | MB_ICONERROR);
  }
}
