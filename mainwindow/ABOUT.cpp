// The About box's form: the program's picture, name, version, copyright line and web link, and
// what the link does.
#include "mainwindow/ABOUT.h"

#include "mainwindow/FileVersionInfo.h"
#include "platform/FormBuilding.h"
#include "platform/Pictures.h"

TAboutBox::TAboutBox(TComponent* owner) : TForm(owner) {
  CreateComponents();
  FileVersionInfo info(Application->ExeName());
  Version->SetCaption(info.ToString());
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::CreateComponents() {
  SetName("AboutBox");
  SetBorderStyle(bsDialog);
  SetLeft(520);
  SetTop(203);
  SetClientSize(385, 254);
  SetCaption(u"Acerca de Pixmarko Klemvarto");
  SetColor(clBtnFace);
  SetFont(MakeFont(u"MS Sans Serif", -11));
  SetPosition(poMainFormCenter);

  Panel1 = Make<TPanel>(this, "Panel1", this, 13, 8, 361, 198);
  Panel1->SetShowCaption(false);
  Panel1->SetFont(MakeFont(u"Arial", -11));

  ProgramIcon = Make<TImage>(this, "ProgramIcon", Panel1, 0, 0, 129, 130);
  // Stretched keeping its proportions. The largest picture, scaled down to the image's place;
  // its transparent parts take the panel's colour. A missing picture leaves the place empty.
  ProgramIcon->SetStretch(true);
  LoadPictureFromFile(*ProgramIcon, kProgramIconPath256, Panel1->Color());

  ProductName = MakeLabel(this, "ProductName", Panel1, u"Pixmarko", 159, 8, 138, 33);
  ProductName->SetFont(MakeFont(u"Arial Black", -24, clBlack, fsBold));
  Version = MakeLabel(this, "Version", Panel1, u"Versión 1.0", 159, 45, 55, 14);
  Version->SetFont(MakeFont(u"Arial", -11));
  Copyright = MakeLabel(this, "Copyright", Panel1, kAboutCopyright, 159, 65, 168, 14);
  Copyright->SetFont(MakeFont(u"Arial", -11));
  Comments = MakeLabel(this, "Comments", Panel1,
                       u"Generador de código de barras bidimensional QR - Quick Response Code ",
                       32, 144, 286, 39);
  Comments->SetFont(MakeFont(u"Segoe UI", -12));
  Comments->SetAutoSize(false);
  Comments->SetWordWrap(true);

  OKButton = Make<TButton>(this, "OKButton", this, 299, 218, 75, 25);
  OKButton->SetCaption(u"OK");
  OKButton->SetModalResult(mrOk);
  OKButton->SetDefault(true);

  // Blue and underlined as a web link. Its Color stays unset: here a label's Color fills its
  // background, which in blue would hide the blue text.
  Label1 = MakeLabel(this, "Label1", Panel1, kMakerWebAddress, 159, 116, 114, 14);
  Label1->SetFont(MakeFont(u"Arial", -11, clBlue, fsUnderline));
  Label1->SetCursor(crHandPoint);
  Label1->OnClick = [this](TObject* sender) { Label1Click(sender); };
}

void TAboutBox::Label1Click(TObject* /*Sender*/) {
  ShellExecuteW(Handle(), u"open", kProductPageUrl, nullptr, nullptr, SW_SHOWNORMAL);
}
