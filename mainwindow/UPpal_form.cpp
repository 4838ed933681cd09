// The main window's form: its controls, captions, menus and event wiring, the defaults set by
// the constructor, and the destructor.
#include <qrencode.h>

#include "mainwindow/UPpal.h"
#include "mainwindow/WebLinks.h"
#include "platform/FormBuilding.h"
#include "platform/Pictures.h"

// Declared extern in the header; stays null here until something assigns the created form to it.
TForm_QR* Form_QR = nullptr;

// Builds every control, menu item and event link of the window; the constructor calls it once,
// before it sets the symbol's defaults. The form is the first argument of every Make and MakeItem
// call, and the second is the component's name.
void TForm_QR::CreateComponents() {
  SetName("Form_QR");
  SetCaption(u"Klemvarto - Pixmarko (Quick Response Code)");
  SetFont(MakeFont(u"Segoe UI", -12));
  SetColor(clBtnFace);
  SetIcon(kProgramIconPath256);
  SetPosition(poScreenCenter);
  // The design size first, so that every control is placed and anchored within it.
  SetClientSize(794, 495);

  ColorDialog1 = Make<TColorDialog>(this, "ColorDialog1");

  StatusBar1 = Make<TStatusBar>(this, "StatusBar1", this);
  // SimplePanel only records a flag; the one line shown is whatever SetSimpleText sets, and a
  // leading tab in that text centres it.
  StatusBar1->SetHeight(19);
  StatusBar1->SetAlign(alBottom);
  StatusBar1->SetSimplePanel(true);

  // Menus.
  MainMenu1 = Make<TMainMenu>(this, "MainMenu1");
  // Items are only created here; they are put into their menus further down, once every item
  // exists.
  Archivo1 = MakeItem(this, "Archivo1", u"Archivo");
  Ayuda1 = MakeItem(this, "Ayuda1", u"Ayuda");
  AcercadeQRCode1 = MakeItem(this, "AcercadeQRCode1", u"Acerca de Pixmarko");
  Guardar1 = MakeItem(this, "Guardar1", u"Guardar como...");
  ExportaraSVG72dpi1 = MakeItem(this, "ExportaraSVG72dpi1", u"Exportar a SVG 72 dpi");
  ExportaraSVG96dpi1 = MakeItem(this, "ExportaraSVG96dpi1", u"Exportar a SVG 96 dpi");
  Salir1 = MakeItem(this, "Salir1", u"Salir");

  // Left part: content and properties.
  Panel3 = Make<TPanel>(this, "Panel3", this);
  Panel3->SetShowCaption(false);
  // The width of 302 survives alLeft, which only stretches the height. Realign places alBottom
  // before alLeft, so with a client area of 794 by 495 the status bar takes y 476 to 494 and
  // Panel3 gets 0, 0, 302, 476. Panel4 (alClient) then gets the remaining 492 by 476.
  Panel3->SetBounds(0, 0, 302, 476);
  Panel3->SetAlign(alLeft);
  PageControl1 = Make<TPageControl>(this, "PageControl1", Panel3);
  PageControl1->SetAlign(alClient);
  // A sheet whose parent is a page control becomes its next page, so TabSheet1 is index 0 and
  // TabSheet2 index 1, the indexes the constructor selects.
  TabSheet1 = Make<TTabSheet>(this, "TabSheet1", PageControl1);
  TabSheet1->SetCaption(u"    Contenido    ");
  TabSheet2 = Make<TTabSheet>(this, "TabSheet2", PageControl1);
  TabSheet2->SetCaption(u"    Propiedades    ");

  GroupBox2 = Make<TGroupBox>(this, "GroupBox2", TabSheet2);
  GroupBox2->SetCaption(u"Parámetros");
  GroupBox2->SetBounds(8, 8, 276, 136);
  Label1 = MakeLabel(this, "Label1", GroupBox2, u"Tamaño del módulo", 12, 78, 120);
  Label2 = MakeLabel(this, "Label2", GroupBox2, u"Nivel de corrección de errores", 12, 24, 240);
  Label5 = MakeLabel(this, "Label5", GroupBox2, u"Margen", 12, 108, 120);
  Label6 = MakeLabel(this, "Label6", GroupBox2, u"px", 196, 78, 40);
  Label7 = MakeLabel(this, "Label7", GroupBox2, u"módulos", 196, 108, 70);
  ComboBox1 = Make<TComboBox>(this, "ComboBox1", GroupBox2);
  ComboBox1->SetBounds(12, 44, 150, 24);
  // The item order fixes the indexes 0 to 3; the constructor selects index 1.
  for (const char16_t* item : {u"Bajo", u"Medio", u"Alto", u"Mejor"}) ComboBox1->AddItem(item);
  Edit1 = Make<TEdit>(this, "Edit1", GroupBox2);
  Edit1->SetBounds(136, 75, 54, 24);
  Edit1->SetNumbersOnly(true);
  Edit2 = Make<TEdit>(this, "Edit2", GroupBox2);
  Edit2->SetBounds(136, 105, 54, 24);
  Edit2->SetNumbersOnly(true);
  // Each label hands the focus to the box it describes.
  Label1->SetFocusControl(Edit1);
  Label2->SetFocusControl(ComboBox1);
  Label5->SetFocusControl(Edit2);

  GroupBox1 = Make<TGroupBox>(this, "GroupBox1", TabSheet2);
  GroupBox1->SetCaption(u"Colores ");
  GroupBox1->SetBounds(8, 152, 276, 84);
  Label3 = MakeLabel(this, "Label3", GroupBox1, u"Fondo", 12, 26, 60);
  Label4 = MakeLabel(this, "Label4", GroupBox1, u"Código", 12, 54, 60);
  Panel1 = Make<TPanel>(this, "Panel1", GroupBox1);
  Panel1->SetBounds(80, 25, 21, 19);
  // The two swatches share Panel1Click (see the wiring below); Tag 1 marks the background swatch
  // and Tag 0 the code swatch, matching the opaque white and black the constructor puts in
  // ColorFondoRGBA and ColorSimboloRGBA.
  Panel1->SetTag(1);
  Panel1->SetColor(clWhite);
  Panel1->SetCaption(u"1");
  Panel1->SetShowCaption(false);
  Panel1->SetCursor(crHandPoint);
  Panel1->SetAccessibleName(u"Fondo");
  Panel2 = Make<TPanel>(this, "Panel2", GroupBox1);
  Panel2->SetBounds(80, 53, 21, 19);
  Panel2->SetTag(0);
  Panel2->SetColor(clBlack);
  Panel2->SetCaption(u"2");
  Panel2->SetShowCaption(false);
  Panel2->SetCursor(crHandPoint);
  Panel2->SetAccessibleName(u"Código");

  // Room under the content pages for "Generar", which stands on Panel3 over this corner.
  auto* buttonRoom = Make<TPanel>(this, "ButtonRoom", TabSheet1);
  buttonRoom->SetShowCaption(false);
  buttonRoom->SetBevelNone();
  buttonRoom->SetHeight(40);
  buttonRoom->SetAlign(alBottom);
  PageControl2 = Make<TPageControl>(this, "PageControl2", TabSheet1);
  PageControl2->SetAlign(alClient);
  PageControl2->SetHotTrack(true);
  TabSheet3 = Make<TTabSheet>(this, "TabSheet3", PageControl2);
  TabSheet3->SetCaption(u"Texto libre");
  TabSheet4 = Make<TTabSheet>(this, "TabSheet4", PageControl2);
  TabSheet4->SetCaption(u"Tarjeta de visita");
  // The free text is entered here; the memo fills its whole sheet.
  Memo1 = Make<TMemo>(this, "Memo1", TabSheet3);
  Memo1->SetAlign(alClient);
  Memo1->SetVerticalScrollBar(true);
  Memo1->SetFont(MakeFont(u"Segoe UI", -13));
  Memo1->SetAccessibleName(u"Texto libre");

  // Right part: the bar above the picture and the picture.
  Panel4 = Make<TPanel>(this, "Panel4", this);
  Panel4->SetShowCaption(false);
  Panel4->SetAlign(alClient);
  ScrollBox1 = Make<TScrollBox>(this, "ScrollBox1", Panel4);
  ScrollBox1->SetAlign(alClient);
  ScrollBox1->SetColor(clCream);
  Image1 = Make<TImage>(this, "Image1", ScrollBox1);
  // The image starts with no size, at the scroll box's origin.
  Image1->SetAutoSize(true);
  Image1->SetCenter(true);
  Image1->SetBounds(0, 0, 0, 0);
  Image1->SetAccessibleName(u"Símbolo");
  // Although created after ScrollBox1, this alTop bar is placed first by Realign, so the scroll
  // box's alClient area starts 34 pixels down.
  Panel5 = Make<TPanel>(this, "Panel5", Panel4);
  Panel5->SetHeight(34);
  Panel5->SetAlign(alTop);
  Panel5->SetBevelNone();
  Panel5->SetFont(MakeFont(u"Tahoma", -11, clNavy));

  SavePictureDialog1 = Make<TSavePictureDialog>(this, "SavePictureDialog1");
  // The filter lists bitmap before PNG, while the default extension is png.
  SavePictureDialog1->SetDefaultExt(u"png");
  SavePictureDialog1->SetFilter(
      u"Windows Bitmap (*.bmp)|*.bmp|Portable Network Graphics (*.png)|*.png");
  SavePictureDialog1->SetOptions(ofOverwritePrompt | ofHideReadOnly | ofEnableSizing);

  Edicin1 = MakeItem(this, "Edicin1", u"Edición");
  Copiar1 = MakeItem(this, "Copiar1", u"Copiar imagen");
  Propiedades1 = MakeItem(this, "Propiedades1", u"Propiedades");
  extolibre1 = MakeItem(this, "extolibre1", u"Texto libre");
  arjetadevisita1 = MakeItem(this, "arjetadevisita1", u"Tarjeta de visita");
  // A caption of a single dash, as in the VCL, stands for a separator; N2 and N3 below are the
  // same.
  N1 = MakeItem(this, "N1", u"-");
  PopupMenu1 = Make<TPopupMenu>(this, "PopupMenu1");
  Copiar2 = MakeItem(this, "Copiar2", u"Copiar");
  Copiar2->SetHint(u"Copia la imagen al portapapeles");
  PopupMenu1->Add(Copiar2);
  // Only the picture has this menu; a right click on it opens the menu at the mouse through the
  // control's event filter.
  Image1->SetPopupMenu(PopupMenu1);

  Button1 = Make<TButton>(this, "Button1", Panel3);
  Button1->SetCaption(u"Generar");
  // On Panel3, not on the content page, so it stays visible on both tabs. With Panel3 476 high,
  // its bottom edge is at 466; anchored left and bottom, it keeps that 10-pixel gap, e.g. Panel3
  // grown to 576 moves its top from 440 to 540.
  Button1->SetBounds(10, 440, 96, 26);
  Button1->SetAnchors(akLeft | akBottom);

  Label14 = Make<TLabel>(this, "Label14", Panel5);
  Label14->SetCaption(kMakerWebAddress);
  // Anchored top and right on Panel5, whose design width is 492, so its right edge stays 12 pixels
  // from the bar's right edge. If the bar becomes 592 wide, its left edge moves from 330 to 430.
  Label14->SetBounds(330, 9, 150, 17);
  Label14->SetAlignment(taRightJustify);
  Label14->SetAnchors(akTop | akRight);
  Label14->SetCursor(crHandPoint);
  Label14->SetFont(MakeFont(u"Tahoma", -11, clMaroon, fsUnderline));

  // The business card: ten captions, then the ten fields in the order of the card's text.
  Panel6 = Make<TPanel>(this, "Panel6", TabSheet4);
  Panel6->SetShowCaption(false);
  Panel6->SetAlign(alClient);
  struct Row {
    TLabel** label;
    const char* labelName;
    const char16_t* caption;
  };
  const Row rows[] = {
      {&Label8, "Label8", u"Compañía"},       {&Label9, "Label9", u"URL (http://...)"},
      {&Label10, "Label10", u"Nombre"},       {&Label11, "Label11", u"Apellido"},
      {&Label12, "Label12", u"Dirección 1"},  {&Label13, "Label13", u"Dirección 2"},
      {&Label15, "Label15", u"Código postal"}, {&Label16, "Label16", u"Teléfono"},
      {&Label17, "Label17", u"Celular"},      {&Label18, "Label18", u"Email"},
  };
  // Labels sit 3 pixels below their field's top and 32 pixels apart: Label8 at y 15 and Label18 at
  // 12 + 9 × 32 + 3 = 303.
  int top = 12;
  for (const Row& row : rows) {
    *row.label = MakeLabel(this, row.labelName, Panel6, row.caption, 4, top + 3, 92);
    (*row.label)->SetAlignment(taRightJustify);
    top += 32;
  }
  struct Field {
    TEdit** edit;
    const char* name;
  };
  const Field fields[] = {{&Edit3, "Edit3"},   {&Edit4, "Edit4"},   {&Edit5, "Edit5"},
                          {&Edit6, "Edit6"},   {&Edit7, "Edit7"},   {&Edit8, "Edit8"},
                          {&Edit10, "Edit10"}, {&Edit11, "Edit11"}, {&Edit12, "Edit12"},
                          {&Edit13, "Edit13"}};
  top = 12;
  // The loop pairs fields[i] with rows[i], so the two arrays must keep the same length and order:
  // label i focuses field i. Fields anchored left and right widen with Panel6 while their labels
  // stay put.
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    *fields[i].edit = Make<TEdit>(this, fields[i].name, Panel6);
    (*fields[i].edit)->SetBounds(102, top, 170, 24);
    (*fields[i].edit)->SetAnchors(akLeft | akTop | akRight);
    (*rows[i].label)->SetFocusControl(*fields[i].edit);
    top += 32;
  }

  N2 = MakeItem(this, "N2", u"-");
  N3 = MakeItem(this, "N3", u"-");
  GuardarDatos1 = MakeItem(this, "GuardarDatos1", u"Guardar datos");
  VerDatosGuardados1 = MakeItem(this, "VerDatosGuardados1", u"Ver datos guardados");
  BasedeDatos1 = MakeItem(this, "BasedeDatos1", u"Base de datos");

  // The order of each list is the order of the entries in that menu.
  for (TMenuItem* item : {Guardar1, N2, ExportaraSVG72dpi1, ExportaraSVG96dpi1, N3, Salir1}) {
    Archivo1->Add(item);
  }
  for (TMenuItem* item : {Copiar1, N1, extolibre1, arjetadevisita1, Propiedades1}) {
    Edicin1->Add(item);
  }
  BasedeDatos1->Add(VerDatosGuardados1);
  BasedeDatos1->Add(GuardarDatos1);
  Ayuda1->Add(AcercadeQRCode1);
  for (TMenuItem* item : {Archivo1, Edicin1, BasedeDatos1, Ayuda1}) MainMenu1->Add(item);
  SetMenu(MainMenu1);

  // Event wiring.
  auto wire = [this](void (TForm_QR::*handler)(TObject*)) {
    return [this, handler](TObject* sender) { (this->*handler)(sender); };
  };
  OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
  OnResize = wire(&TForm_QR::FormResize);
  // Switching between the content and properties tabs runs the same handler as the module-size
  // box. It does this only when the user picks a tab; SetActivePageIndex from code fires no
  // OnChange.
  PageControl1->OnChange = wire(&TForm_QR::Edit1Change);
  ComboBox1->OnChange = wire(&TForm_QR::ComboBox1Change);
  Edit1->OnChange = wire(&TForm_QR::Edit1Change);
  Edit2->OnChange = wire(&TForm_QR::Edit2Change);
  Panel1->OnClick = wire(&TForm_QR::Panel1Click);
  // Both colour swatches call the one handler, which can tell them apart by the sender's Tag.
  Panel2->OnClick = wire(&TForm_QR::Panel1Click);
  Button1->OnClick = wire(&TForm_QR::Button1Click);
  Label14->OnClick = wire(&TForm_QR::Label14Click);
  Guardar1->OnClick = wire(&TForm_QR::Guardar1Click);
  ExportaraSVG72dpi1->OnClick = wire(&TForm_QR::ExportaraSVG72dpi1Click);
  ExportaraSVG96dpi1->OnClick = wire(&TForm_QR::ExportaraSVG96dpi1Click);
  Salir1->OnClick = wire(&TForm_QR::Salir1Click);
  Copiar1->OnClick = wire(&TForm_QR::Copiar1Click);
  Copiar2->OnClick = wire(&TForm_QR::Copiar2Click);
  extolibre1->OnClick = wire(&TForm_QR::extolibre1Click);
  arjetadevisita1->OnClick = wire(&TForm_QR::arjetadevisita1Click);
  Propiedades1->OnClick = wire(&TForm_QR::Propiedades1Click);
  VerDatosGuardados1->OnClick = wire(&TForm_QR::VerDatosGuardados1Click);
  GuardarDatos1->OnClick = wire(&TForm_QR::GuardarDatos1Click);
  AcercadeQRCode1->OnClick = wire(&TForm_QR::AcercadeQRCode1Click);

  SetMinSize(810, 554);
}

// Both pointers are nulled before anything can throw, so the catch block and the destructor never
// delete an indeterminate value. If CreateComponents throws, the fully built TForm base is
// destroyed as the exception leaves, and its TComponent destructor deletes the components already
// created.
TForm_QR::TForm_QR(TComponent* owner) : TForm(owner) {
  Symbol = nullptr;
  BmpStream = nullptr;
  try {
    CreateComponents();
    Symbol = nullptr;
    PictureFileName.clear();
    Contenido.clear();
    BmpStream = nullptr;
    SetWidth(760);
    SetHeight(540);
    // Colours are RGBA with each part from 0 to 255: an opaque black symbol on an opaque white
    // background.
    ColorSimboloRGBA[0] = 0;
    ColorSimboloRGBA[1] = 0;
    ColorSimboloRGBA[2] = 0;
    ColorSimboloRGBA[3] = 255;
    ColorFondoRGBA[0] = 255;
    ColorFondoRGBA[1] = 255;
    ColorFondoRGBA[2] = 255;
    ColorFondoRGBA[3] = 255;
    // In libqrencode a version of 0 lets the encoder pick the smallest version that fits the data.
    Version = 0;
    // Index 1 is "Medio".
    ComboBox1->SetItemIndex(1);
    Edit1->SetText(u"6");
    ModuleSize = 6;
    Dpi = 96;
    // QR_MODE_8 is libqrencode's 8-bit byte mode, and a CaseSensitive of 1 keeps letters as typed.
    EncodeMode = QR_MODE_8;
    CaseSensitive = 1;
    // Four modules is the quiet zone that the QR standard asks for.
    Edit2->SetText(FormatW("%i", 4));
    Margen = 4;
    // Selecting pages from code fires no OnChange, so nothing regenerates during construction.
    PageControl1->SetActivePageIndex(0);
    PageControl2->SetActivePageIndex(0);
    ImageChanged = false;
  } catch (...) {
    delete BmpStream;
    BmpStream = nullptr;
    throw;
  }
}

// The owned controls go later, in the TComponent destructor. The symbol came from libqrencode, so
// it is released with QRcode_free rather than delete.
TForm_QR::~TForm_QR() {
  delete BmpStream;
  BmpStream = nullptr;
  if (Symbol != nullptr) QRcode_free(Symbol);
  Symbol = nullptr;
}
