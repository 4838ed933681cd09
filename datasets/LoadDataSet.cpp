// "Ver datos guardados": a stored data set chosen in the browse dialog goes back into the main
// window, and its symbol is generated again.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datasets/CargaDatosSQLite.h"
#include "datasets/DataSetTransfer.h"
#include "mainwindow/UPpal.h"
#include "symbol/Generator.h"
#include "symbol/TextConv.h"
#include "symbol/Writesvg.h"

namespace {

// Where the ten fields' values lie in a business-card text, as a line-by-line read of the text
// would find them: a line feed ends a line and is dropped; the end of the text ends the read,
// so a text ending in a line feed yields one more, empty, line; lines past the tenth are left.
// Each value as its start and length; fewer than ten when the text has fewer lines.
std::vector<std::pair<std::size_t, std::size_t>> CardValues(const UnicodeString& text) {
  std::vector<std::pair<std::size_t, std::size_t>> values;
  std::size_t start = 0;
  while (values.size() < 10) {
    const std::size_t end = text.find(u'\n', start);
    if (end == UnicodeString::npos) {
      values.emplace_back(start, text.size() - start);
      break;
    }
    values.emplace_back(start, end - start);
    start = end + 1;
  }
  return values;
}

}  // namespace

void SplitBusinessCard(TForm_QR* form, const UnicodeString& text) {
  TEdit* const fields[] = {form->Edit3,  form->Edit4,  form->Edit5,  form->Edit6,
                           form->Edit7,  form->Edit8,  form->Edit10, form->Edit11,
                           form->Edit12, form->Edit13};
  const auto values = CardValues(text);
  for (std::size_t i = 0; i < values.size(); ++i) {
    fields[i]->SetText(text.substr(values[i].first, values[i].second));
  }
}

std::size_t LoadedCardLength(const UnicodeString& text) {
  std::size_t units = 9;  // the line feeds between the ten values
  for (const auto& value : CardValues(text)) units += value.second;
  return units;
}

namespace {

// A swatch colour, then the window's RGBA array read from the swatch through its hex text.
void LoadColour(TForm_QR* form, TPanel* swatch, int rgba[4], TColor colour) {
  swatch->SetColor(colour);
  const UnicodeString hex = FormatW("%06X", static_cast<unsigned>(swatch->Color()));
  SetColorFromHex(form, rgba, WideToNarrow(hex.c_str()).c_str());
}

void ShowLoadBox(TForm_QR* form, const UnicodeString& text, UINT icon) {
  MessageBoxW(form->Handle(), text.c_str(), u"Lectura de datos.", MB_OK | icon);
}

}  // namespace

void ClearInputs(TForm_QR* form) {
  form->Memo1->Clear();
  for (int i = 0; i < form->Panel6->ControlCount(); ++i) {
    if (auto* edit = ControlAs<TEdit>(form->Panel6->GetControl(i))) edit->SetText(u"");
  }
}

void LoadDataSet(TForm_QR* form) {
  try {
    // Deleted on every way out, before any box is shown.
    std::unique_ptr<TFLeerSQLite> dialog(new TFLeerSQLite(form));
    if (dialog->ShowModal() != mrOk) return;
    const int row = dialog->StringGrid1->Row();
    if (row == 0) return;
    if (dialog->StringGrid1->Cells(0, row).empty()) return;
    if (row > static_cast<int>(dialog->Registros.size())) return;
    // Made from the listed row: its texts decoded from the bytes the listing kept.
    const TDatosSimbolo record = dialog->Registros[static_cast<std::size_t>(row - 1)];

    // A card too long for any symbol goes no further: ten huge lines laid out in the fields
    // would cost the toolkit hundreds of bytes a character before the generation refused them.
    if (record.Tipo != 0 && !CardLengthAcceptable(LoadedCardLength(record.Contenido))) return;

    ClearInputs(form);
    form->PageControl2->SetActivePageIndex(record.Tipo);
    if (record.Tipo == 0) {
      form->Memo1->SetText(record.Contenido);
    } else {
      SplitBusinessCard(form, record.Contenido);
    }
    LoadColour(form, form->Panel1, form->ColorFondoRGBA, record.ColorFondo);
    LoadColour(form, form->Panel2, form->ColorSimboloRGBA, record.ColorSimbolo);
    form->ComboBox1->SetItemIndex(record.NivelError);
    form->Edit1->SetText(FormatW("%i", record.ModuleSize));
    form->ModuleSize = StrToIntDef(form->Edit1->Text(), 6);
    form->Edit2->SetText(FormatW("%i", record.Margen));
    form->Margen = StrToIntDef(form->Edit2->Text(), 2);
    form->PageControl1->SetActivePageIndex(0);
    GenerateSymbol(form);
  } catch (const std::string& notice) {
    ShowLoadBox(form, NarrowToUnicode(notice), MB_ICONINFORMATION);
  } catch (const std::exception& e) {  // the guard's runtime_error among them
    ShowLoadBox(form, NarrowToUnicode(e.what()), MB_ICONERROR);
  } catch (const Exception& e) {
    ShowLoadBox(form, e.Message(), MB_ICONERROR);
  } catch (...) {
    ShowLoadBox(form, u"Error de acceso a la base de datos", MB_ICONERROR);
  }
}

void TForm_QR::VerDatosGuardados1Click(TObject* /*Sender*/) {
  try {
    LoadDataSet(this);
  } catch (const Exception& e) {
    MessageBoxW(Handle(), e.Message().c_str(), u"Error", MB_OK | MB_ICONERROR);
  } catch (const std::exception& e) {
    MessageBoxW(Handle(), NarrowToUnicode(e.what()).c_str(), u"Error", MB_OK | MB_ICONERROR);
  }
}
