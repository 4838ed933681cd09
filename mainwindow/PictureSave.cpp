// "Guardar como..." (the shown picture as PNG or BMP), the two SVG exports, and the question
// asked when the window closes with an unsaved picture. Both commands share SavePictureDialog1,
// whose settings carry over from one use to the next.
#include <cerrno>
#include <exception>
#include <string>

#include "mainwindow/UPpal.h"
#include "platform/FileReplace.h"
#include "symbol/Writesvg.h"

namespace {

constexpr char16_t kPictureFilter[] =
    u"Portable Network Graphics (*.png)|*.png|Windows Bitmap (*.bmp)|*.bmp";
constexpr char16_t kSvgFilter[] = u"Scalable Vector Graphics (*.svg)|*.svg";
constexpr char16_t kSaveErrorCaption[] = u"Error al guardar el archivo.";
constexpr char16_t kExportCaption[] = u"Exporta_SVG";

// The extension compared as the user's locale does, case ignored.
bool IsExtension(const UnicodeString& extension, const char16_t* wanted) {
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, extension.c_str(), -1, wanted,
                        -1) == CSTR_EQUAL;
}

}  // namespace

// Writes the picture exactly as shown; the extension (any case) picks PNG or BMP. Any other
// extension, and a picture never drawn (a first generation that failed), are refused with a
// message so that the picture still counts as unsaved; the latter before a name is asked for.
void TForm_QR::Guardar1Click(TObject*) {
  if (Panel5->Caption().empty()) return;
  TBitmap* picture = Image1->Picture()->Bitmap();
  if (picture->Width() == 0 || picture->Height() == 0) {
    MessageBoxW(Handle(), u"No hay ninguna imagen que guardar.", kSaveErrorCaption,
                MB_OK | MB_ICONERROR);
    return;
  }
  SavePictureDialog1->SetFilter(kPictureFilter);
  if (!SavePictureDialog1->Execute()) return;
  PictureFileName = SavePictureDialog1->FileName();
  if (PictureFileName.empty()) return;
  try {
    UnicodeString extension = ExtractFileExt(PictureFileName);
    if (IsExtension(extension, u".png")) {
      TPngImage png;
      png.Assign(picture);
      png.SaveToFile(PictureFileName);
    } else if (IsExtension(extension, u".bmp")) {
      picture->SaveToFile(PictureFileName);
    } else {
      MessageBoxW(Handle(), u"Solo se pueden guardar imágenes con extensión .png o .bmp.",
                  kSaveErrorCaption, MB_OK | MB_ICONERROR);
      return;
    }
    ImageChanged = false;
  } catch (const Exception& e) {
    MessageBoxW(Handle(), e.Message().c_str(), kSaveErrorCaption, MB_OK | MB_ICONERROR);
  }
}

void TForm_QR::ExportaraSVG72dpi1Click(TObject*) {
  Dpi = 72;
  ExportSVG();
}

void TForm_QR::ExportaraSVG96dpi1Click(TObject*) {
  Dpi = 96;
  ExportSVG();
}

// Writes the last encoded symbol as SVG. Settings the picture refuses, and a file that cannot
// be written, are reported and the picture still counts as unsaved.
void TForm_QR::ExportSVG() {
  if (Symbol == nullptr) return;
  if (Panel5->Caption().empty()) return;
  SavePictureDialog1->SetDefaultExt(u"svg");
  SavePictureDialog1->SetFileName(u"*.svg");
  SavePictureDialog1->SetFilter(kSvgFilter);
  if (!SavePictureDialog1->Execute()) return;
  UnicodeString fileName = SavePictureDialog1->FileName();
  if (fileName.empty()) return;
  try {
    // The system's own file-name encoding, so that the file gets exactly the chosen name.
    std::string path = UnicodeToSystemNarrow(fileName);
    const int result = WriteSVG(this, Symbol, path.c_str());
    if (result == kSvgRefused) return;  // the refusal is shown; the picture stays unsaved
    if (result != 0) {
      MessageBoxW(Handle(), CannotWriteFileMessage(fileName, errno).c_str(), kExportCaption,
                  MB_OK | MB_ICONERROR);
      return;
    }
    ImageChanged = false;
  } catch (const Exception& e) {
    MessageBoxW(Handle(), e.Message().c_str(), kExportCaption, MB_OK | MB_ICONERROR);
  } catch (const std::exception& e) {
    MessageBoxW(Handle(), NarrowToUnicode(e.what()).c_str(), kExportCaption,
                MB_OK | MB_ICONERROR);
  }
}

// Offers to save an unsaved picture; the window closes whatever the answer or the save's outcome.
void TForm_QR::FormClose(TObject*, TCloseAction&) {
  if (!ImageChanged) return;
  if (MessageBoxW(Handle(), u"¿Desea guardar los cambios de la imagen?", u"Pixmarko",
                  MB_YESNO | MB_ICONQUESTION) == IDYES) {
    Guardar1Click(Guardar1);
  }
}
