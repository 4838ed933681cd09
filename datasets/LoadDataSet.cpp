// (stub, replaced by the data-set load)
#include "datasets/DataSetTransfer.h"
#include "mainwindow/UPpal.h"
void LoadDataSet(TForm_QR*) {}
void ClearInputs(TForm_QR*) {}
void TForm_QR::VerDatosGuardados1Click(TObject*) {}
