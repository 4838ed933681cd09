// (stub, replaced by the picture save and SVG export)
#include "mainwindow/UPpal.h"
void TForm_QR::Guardar1Click(TObject*) {}
void TForm_QR::ExportaraSVG72dpi1Click(TObject*) {}
void TForm_QR::ExportaraSVG96dpi1Click(TObject*) {}
void TForm_QR::ExportSVG() {}
void TForm_QR::FormClose(TObject*, TCloseAction&) {}
