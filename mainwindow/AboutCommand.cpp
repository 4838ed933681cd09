// (stub, replaced by the About box)
#include "mainwindow/UPpal.h"
void TForm_QR::AcercadeQRCode1Click(TObject*) {}
