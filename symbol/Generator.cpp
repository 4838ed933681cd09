// Generating the shown symbol: the text of the active page, the encoder, the picture with its
// quiet zone, and the refusals of settings that give no picture.
#include "symbol/Generator.h"

#include <qrencode.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mainwindow/UPpal.h"
#include "symbol/TextConv.h"
#include "symbol/WriteBMP.h"

namespace {

constexpr int kFreeTextLimit = 113440;  // UTF-16 code units

// The largest picture side the generator shows: the screen's bitmaps hold at most 2^28 pixels
// (1 GiB of 32-bit pixels), which a square picture reaches at 16384 pixels a side.
constexpr std::int64_t kMaxPictureSide = 16384;

// Puts the cursor back as the very last thing on every way out, exceptions included.
class BusyCursor {
 public:
  BusyCursor() : saved_(Screen->Cursor()) { Screen->SetCursor(crHourGlass); }
  ~BusyCursor() { Screen->SetCursor(saved_); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  TCursor saved_;
};

// The free text's kind of refusal: the length the standard allows, as a number.
void RefuseLength(std::size_t limit) {
  ShowMessage(u"La longitud del texto excede la cantidad de caracteres máxima que impone la "
              u"norma: " +
              FormatW("%i", static_cast<int>(limit)));
}

QRecLevel LevelFromIndex(int index) {
  return static_cast<unsigned>(index) < 4 ? static_cast<QRecLevel>(index) : QR_ECLEVEL_L;
}

// The text of the active content page in UTF-8; false to stop (a refusal already shown, or
// an all-empty business card).
bool ComposeText(TForm_QR* form, std::string& utf8) {
  if (form->PageControl2->ActivePageIndex() == 0) {
    const UnicodeString text = form->Memo1->Text();
    if (text.empty()) {
      ShowMessage(u"No hay nada que codificar como Texto libre.");
      return false;
    }
    if (text.size() > static_cast<std::size_t>(kFreeTextLimit)) {
      RefuseLength(kFreeTextLimit);
      return false;
    }
    form->Panel5->SetCaption(u"Texto libre");
    utf8 = WideToUtf8(text);
    return true;
  }

  std::vector<TEdit*> fields;
  std::size_t units = 0;
  for (int i = 0; i < form->Panel6->ControlCount(); ++i) {
    if (auto* field = ControlAs<TEdit>(form->Panel6->Controls(i))) {
      fields.push_back(field);
      units += field->Text().size() + (fields.size() > 1 ? 1 : 0);
    }
  }
  if (!CardLengthAcceptable(units)) return false;
  UnicodeString card;
  card.reserve(units + 1);
  for (TEdit* field : fields) {
    card += field->Text();
    card += u'\n';
  }
  form->Panel5->SetCaption(u"Tarjeta de visita");
  utf8 = WideToUtf8(card);
  if (utf8.empty()) return false;
  utf8.pop_back();  // no line feed after the last field
  return utf8.find_first_not_of('\n') != std::string::npos;
}

void ReportEncoderFailure(TForm_QR* form, int error) {
  const char16_t* text;
  switch (error) {
    case EINVAL: text = u"Texto inválido"; break;
    case ENOMEM: text = u"Memoria insuficiente"; break;
    case ERANGE:
      text = u"La longitud del texto excede la cantidad de caracteres máxima que impone la norma "
             u"para este nivel de redundancia.";
      break;
    default: text = u"Argumento inválido."; break;
  }
  MessageBoxW(form->Handle(), text, u"Error en QRcode_encodeString()", MB_OK | MB_ICONERROR);
}

// Encodes into form->Symbol; false after a failure already reported.
bool Encode(TForm_QR* form, const std::string& utf8) {
  try {
    form->Symbol = QRcode_encodeString(utf8.c_str(), form->Version,
                                       static_cast<QRecLevel>(form->NivelError),
                                       static_cast<QRencodeMode>(form->EncodeMode),
                                       form->CaseSensitive);
    if (form->Symbol == nullptr) {
      ReportEncoderFailure(form, errno);
      return false;
    }
    return true;
  } catch (...) {
    const int error = errno;
    UnicodeString text;
    switch (error) {
      case ENOMEM: text = u"Memoria insuficiente."; break;
      case EINVAL: text = u"Argumento inválido."; break;
      case ERANGE: text = u"Memoria insuficiente."; break;
      default: text = FormatW("errno == %d", error); break;
    }
    MessageBoxW(form->Handle(), text.c_str(), u"Error en QRcode_encodeString()",
                MB_OK | MB_ICONERROR);
    return false;
  }
}

void ShowSymbol(TForm_QR* form, const std::string& utf8) {
  if (!PictureSizeAcceptable(form, *form->Symbol)) return;
  if (!WriteBMP(form, form->Symbol)) return;

  form->Image1->SetVisible(false);
  auto symbolBitmap = std::make_unique<TBitmap>();
  if (form->BmpStream == nullptr) {
    throw Exception(u"Error de acceso a memoria dinámica - TMemoryStream == nullptr.");
  }
  form->BmpStream->SetPosition(0);
  symbolBitmap->LoadFromStream(form->BmpStream);

  TBitmap* picture = form->Image1->Picture()->Bitmap();
  const int m = form->Margen * form->ModuleSize;
  symbolBitmap->SetPixelFormat(picture->PixelFormat());
  picture->SetWidth(symbolBitmap->Width() + 2 * m);
  picture->SetHeight(symbolBitmap->Height() + 2 * m);
  picture->SetPixelFormat(symbolBitmap->PixelFormat());

  // The quiet zone: the whole picture in the background swatch's colour, then the symbol.
  TCanvas* canvas = picture->Canvas();
  HRGN region = CreateRectRgn(0, 0, picture->Width(), picture->Height());
  SelectClipRgn(canvas->Handle(), region);
  canvas->Brush()->Color = form->Panel1->Color();
  canvas->FillRect(canvas->ClipRect());
  SelectClipRgn(canvas->Handle(), nullptr);
  DeleteObject(region);
  BitBlt(canvas->Handle(), m, m, picture->Width(), picture->Height(),
         symbolBitmap->Canvas()->Handle(), 0, 0, SRCCOPY);

  CenterPicture(form);
  form->Image1->SetVisible(true);
  symbolBitmap.reset();

  form->StatusBar1->SetSimpleText(FormatW("\tImagen: %ix%i px - %i PPP", form->Image1->Height(),
                                          form->Image1->Width(), Screen->PixelsPerInch()));

  if (form->PageControl2->ActivePageIndex() != 0) {
    form->Memo1->Clear();
  } else {
    for (int i = 0; i < form->Panel6->ControlCount(); ++i) {
      if (auto* field = ControlAs<TEdit>(form->Panel6->Controls(i))) field->SetText(u"");
    }
  }
  form->Contenido = utf8;
  form->ImageChanged = true;
}

}  // namespace

bool CardLengthAcceptable(std::size_t units) {
  if (units <= kCardLimit) return true;
  RefuseLength(kCardLimit);
  return false;
}

bool PictureSizeAcceptable(TForm_QR* form, const QRcode& symbol) {
  const std::int64_t moduleSize = form->ModuleSize;
  const std::int64_t margin = form->Margen;
  const char16_t* refusal = nullptr;
  if (moduleSize < 1) {
    refusal = u"El tamaño del módulo debe ser de al menos 1 píxel.";
  } else if (margin < 0) {
    refusal = u"El margen no puede ser negativo.";
  } else if (moduleSize > kMaxPictureSide || margin > kMaxPictureSide ||
             (symbol.width + 2 * margin) * moduleSize > kMaxPictureSide) {
    // (Each factor is bounded first, so the product cannot overflow.)
    refusal = u"La imagen sería demasiado grande para mostrarla: reduzca el tamaño del módulo o "
              u"el margen.";
  }
  if (refusal == nullptr) return true;
  ShowMessage(refusal);
  return false;
}

void CenterPicture(TForm_QR* form) {
  TControl* image = form->Image1;
  TControl* box = form->ScrollBox1;
  image->SetTop(std::max(0, (box->Height() - image->Height()) / 2));
  image->SetLeft(std::max(0, (box->Width() - image->Width()) / 2));
}

void GenerateSymbol(TForm_QR* form) {
  BusyCursor busy;
  form->Contenido.clear();
  form->NivelError = LevelFromIndex(form->ComboBox1->ItemIndex());
  if (form->Symbol != nullptr) {
    QRcode_free(form->Symbol);
    form->Symbol = nullptr;
  }

  std::string utf8;
  if (!ComposeText(form, utf8)) return;
  if (!Encode(form, utf8)) return;
  ShowSymbol(form, utf8);
}
