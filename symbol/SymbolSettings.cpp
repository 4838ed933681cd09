// The writers' one look at the main window: its settings, and for the BMP its stream.
#include "symbol/SymbolSettings.h"

#include <algorithm>

#include "mainwindow/UPpal.h"
#include "symbol/WriteBMP.h"

SymbolSettings SettingsOf(const TForm_QR& form) {
  SymbolSettings settings;
  settings.moduleSize = form.ModuleSize;
  settings.margin = form.Margen;
  settings.dpi = form.Dpi;
  std::copy_n(form.ColorSimboloRGBA, 4, settings.symbolColor);
  std::copy_n(form.ColorFondoRGBA, 4, settings.backgroundColor);
  return settings;
}

bool WriteBMP(TForm_QR* form, const QRcode* symbol) {
  return WriteBMP(SettingsOf(*form), *symbol, form->BmpStream);
}
