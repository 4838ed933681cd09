// The three commands that write a file the user names ("Guardar como..." as PNG and as BMP, the
// SVG export), as the fault tests run them, the window they run in, and the message each gives
// for a file it could not write.
#pragma once

#include <cstring>
#include <filesystem>
#include <string>

#include "mainwindow/UPpal.h"
#include "tests/faults/FaultSupport.h"
#include "tests/mainwindow/WindowCommandsFixture.h"

namespace faults {

inline UnicodeString Wide(const std::filesystem::path& path) {
  return UTF8ToUnicodeString(path.string());
}

struct Command {
  const char* name;
  TMenuItem* TForm_QR::*item;
  const char* file;  // a name for it, with its extension
  const char16_t* caption;
  const char* magic;  // how its file's bytes begin
};

inline const Command kCommands[] = {
    {"PNG", &TForm_QR::Guardar1, "símbolo.png", u"Error al guardar el archivo.", "\x89PNG"},
    {"BMP", &TForm_QR::Guardar1, "símbolo.bmp", u"Error al guardar el archivo.", "BM"},
    {"SVG", &TForm_QR::ExportaraSVG96dpi1, "símbolo.svg", u"Exporta_SVG", "<?xml"},
};

// The main window, with the signals a failed write raises as the program's start-up sets them.
class SaveWindowTest : public window_commands::WindowTest {
 protected:
  void SetUp() override {
    ProgramSignals();
    MainWindowTest::SetUp();
  }
};

// With the system's reason, in the user's language.
inline UnicodeString CannotWriteMessage(const std::filesystem::path& file, int error) {
  return u"No se pudo escribir el archivo \"" + Wide(file) + u"\".\n" +
         NarrowToUnicode(std::strerror(error));
}

}  // namespace faults
