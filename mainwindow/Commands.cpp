// (stub, replaced by the main window commands)
#include "mainwindow/UPpal.h"
void TForm_QR::Button1Click(TObject*) {}
void TForm_QR::ComboBox1Change(TObject*) {}
void TForm_QR::Panel1Click(TObject*) {}
void TForm_QR::Edit1Change(TObject*) {}
void TForm_QR::Edit2Change(TObject*) {}
void TForm_QR::extolibre1Click(TObject*) {}
void TForm_QR::arjetadevisita1Click(TObject*) {}
void TForm_QR::Propiedades1Click(TObject*) {}
void TForm_QR::Copiar1Click(TObject*) {}
void TForm_QR::Copiar2Click(TObject*) {}
void TForm_QR::Label14Click(TObject*) {}
void TForm_QR::Salir1Click(TObject*) {}
void TForm_QR::FormResize(TObject*) {}
