// "Acerca de Pixmarko": the About box, created for the command and deleted after it.
#include <memory>

#include "mainwindow/ABOUT.h"
#include "mainwindow/UPpal.h"

void TForm_QR::AcercadeQRCode1Click(TObject* /*Sender*/) {
  // Owned here as well, so that the box goes also when its modal run raises; the exception then
  // passes on to the standard handling of exceptions in event handlers.
  auto box = std::make_unique<TAboutBox>(this);
  box->ShowModal();
}
