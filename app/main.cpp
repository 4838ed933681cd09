// The program entry: the application object, the main window, the message loop; at the end the
// application destroys its forms and then itself.
#include <stdexcept>

#include "mainwindow/UPpal.h"

namespace {

int RunProgram() {
  try {
    Application->Initialize();
    Application->SetMainFormOnTaskBar(true);
    Application->SetTitle(u"Pixmarko Klemvarto");
    Application->CreateForm(Form_QR);
    Application->Run();
  } catch (const std::runtime_error&) {
    // Ends without a message, but a failure must not look like success to whoever started us.
    return 1;
  } catch (const Exception& exception) {
    Application->ShowException(exception);
  } catch (...) {
    try {
      throw Exception(u"");
    } catch (const Exception& exception) {
      Application->ShowException(exception);
    }
  }
  return 0;
}

}  // namespace

int main() {
  int result = RunProgram();
  Application->Shutdown();
  Form_QR = nullptr;
  return result;
}
