// (stub, replaced by the data-set save)
#include "datasets/DataSetTransfer.h"
#include "mainwindow/UPpal.h"
void SaveDataSet(TForm_QR*) {}
std::string ReplaceAll(std::string text, const std::string&, const std::string&) { return text; }
void TForm_QR::GuardarDatos1Click(TObject*) {}
