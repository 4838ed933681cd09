// The main window: content pages (free text, business card), properties (level, module size,
// margin, colours), the picture with its quiet zone, menus and status bar, and the settings of
// the current symbol that the generator, the writers and the data sets read and write.
#pragma once

#include <string>

#include "platform/Vcl.h"

#include <qrencode.h>

class TForm_QR : public TForm {
 public:
  explicit TForm_QR(TComponent* owner);
  ~TForm_QR() override;

  // Components of the form, in the order the form declares them.
  TColorDialog* ColorDialog1;
  TStatusBar* StatusBar1;
  TMainMenu* MainMenu1;
  TMenuItem* Archivo1;
  TMenuItem* Ayuda1;
  TMenuItem* AcercadeQRCode1;
  TMenuItem* Guardar1;
  TMenuItem* ExportaraSVG72dpi1;
  TMenuItem* ExportaraSVG96dpi1;
  TMenuItem* Salir1;
  TPanel* Panel3;
  TPageControl* PageControl1;
  TTabSheet* TabSheet1;
  TTabSheet* TabSheet2;
  TGroupBox* GroupBox2;
  TLabel* Label1;
  TLabel* Label2;
  TLabel* Label5;
  TLabel* Label6;
  TLabel* Label7;
  TComboBox* ComboBox1;
  TEdit* Edit1;
  TEdit* Edit2;
  TGroupBox* GroupBox1;
  TLabel* Label3;
  TLabel* Label4;
  TPanel* Panel1;
  TPanel* Panel2;
  TPageControl* PageControl2;
  TTabSheet* TabSheet3;
  TTabSheet* TabSheet4;
  TMemo* Memo1;
  TPanel* Panel4;
  TScrollBox* ScrollBox1;
  TImage* Image1;
  TPanel* Panel5;
  TSavePictureDialog* SavePictureDialog1;
  TMenuItem* Edicin1;
  TMenuItem* Copiar1;
  TMenuItem* Propiedades1;
  TMenuItem* extolibre1;
  TMenuItem* arjetadevisita1;
  TMenuItem* N1;
  TPopupMenu* PopupMenu1;
  TMenuItem* Copiar2;
  TButton* Button1;
  TLabel* Label14;
  TPanel* Panel6;
  TLabel* Label8;
  TLabel* Label9;
  TLabel* Label10;
  TLabel* Label11;
  TLabel* Label12;
  TLabel* Label13;
  TLabel* Label15;
  TLabel* Label16;
  TLabel* Label17;
  TLabel* Label18;
  TEdit* Edit3;
  TEdit* Edit4;
  TEdit* Edit5;
  TEdit* Edit6;
  TEdit* Edit7;
  TEdit* Edit8;
  TEdit* Edit10;
  TEdit* Edit11;
  TEdit* Edit12;
  TEdit* Edit13;
  TMenuItem* N2;
  TMenuItem* N3;
  TMenuItem* GuardarDatos1;
  TMenuItem* VerDatosGuardados1;
  TMenuItem* BasedeDatos1;

  // Event handlers and commands, grouped by the file that defines them.
  // mainwindow/Commands.cpp: generating, the value boxes, page navigation, copies, the link.
  void Button1Click(TObject* Sender);
  void ComboBox1Change(TObject* Sender);
  void Panel1Click(TObject* Sender);
  void Edit1Change(TObject* Sender);
  void Edit2Change(TObject* Sender);
  void extolibre1Click(TObject* Sender);
  void arjetadevisita1Click(TObject* Sender);
  void Propiedades1Click(TObject* Sender);
  void Copiar1Click(TObject* Sender);
  void Copiar2Click(TObject* Sender);
  void Label14Click(TObject* Sender);
  void Salir1Click(TObject* Sender);
  void FormResize(TObject* Sender);
  // mainwindow/PictureSave.cpp: saving the picture, the SVG exports, the question on closing.
  void Guardar1Click(TObject* Sender);
  void ExportaraSVG72dpi1Click(TObject* Sender);
  void ExportaraSVG96dpi1Click(TObject* Sender);
  void ExportSVG();
  void FormClose(TObject* Sender, TCloseAction& Action);
  // mainwindow/AboutCommand.cpp: the About box.
  void AcercadeQRCode1Click(TObject* Sender);
  // datasets/LoadDataSet.cpp: a stored data set back into the window.
  void VerDatosGuardados1Click(TObject* Sender);
  // datasets/SaveDataSet.cpp: the shown symbol into the save dialog.
  void GuardarDatos1Click(TObject* Sender);

  // Settings of the current symbol; the generator, the writers and the data sets use them.
  int ColorSimboloRGBA[4];
  int ColorFondoRGBA[4];
  QRcode* Symbol;
  int Version;
  int NivelError = 0;
  int Margen;
  int ModuleSize;
  int EncodeMode;
  int Dpi;
  int CaseSensitive;
  UnicodeString PictureFileName;
  bool ImageChanged;
  std::string Contenido;  // UTF-8 text of the last successful encoding
  TMemoryStream* BmpStream;

 private:
  // mainwindow/UPpal_form.cpp, as are the constructor and the destructor.
  void CreateComponents();
};

extern TForm_QR* Form_QR;
