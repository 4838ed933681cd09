#include "mainwindow/ABOUT.h"

#include "mainwindow/FileVersionInfo.h"
#include "platform/Pictures.h"

namespace {

TLabel* MakeLabel(TAboutBox* box, TWinControl* parent, const char* name, int left, int top,
                  int width, int height, const char16_t* caption, const TFont& font) {
  auto* label = new TLabel(box);
  label->SetName(name);
  label->SetParent(parent);
  label->SetBounds(left, top, width, height);
  label->SetFont(font);
  label->SetCaption(caption);
  return label;
}

}  // namespace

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
  SetFont(TFont{.Name = u"MS Sans Serif", .Height = -11});
  SetPosition(poMainFormCenter);

  Panel1 = new TPanel(this);
  Panel1->SetName("Panel1");
  Panel1->SetParent(this);
  Panel1->SetBounds(13, 8, 361, 198);
  Panel1->SetShowCaption(false);
  Panel1->SetFont(TFont{.Name = u"Arial", .Height = -11});

  ProgramIcon = new TImage(this);
  ProgramIcon->SetName("ProgramIcon");
  ProgramIcon->SetParent(Panel1);
  ProgramIcon->SetBounds(0, 0, 129, 130);
  // Stretched keeping its proportions. The largest picture, scaled down to the image's place;
  // its transparent parts take the panel's colour. A missing picture leaves the place empty.
  ProgramIcon->SetStretch(true);
  LoadPictureFromFile(*ProgramIcon, kProgramIconPath256, Panel1->Color());

  ProductName = MakeLabel(this, Panel1, "ProductName", 159, 8, 138, 33, u"Pixmarko",
                          TFont{.Name = u"Arial Black", .Height = -24, .Style = fsBold});
  Version = MakeLabel(this, Panel1, "Version", 159, 45, 55, 14, u"Versión 1.0",
                      TFont{.Name = u"Arial", .Height = -11});
  Copyright = MakeLabel(this, Panel1, "Copyright", 159, 65, 168, 14, kAboutCopyright,
                        TFont{.Name = u"Arial", .Height = -11});
  Comments = MakeLabel(this, Panel1, "Comments", 32, 144, 286, 39,
                       u"Generador de código de barras bidimensional QR - Quick Response Code ",
                       TFont{.Name = u"Segoe UI", .Height = -12});
  Comments->SetAutoSize(false);
  Comments->SetWordWrap(true);

  OKButton = new TButton(this);
  OKButton->SetName("OKButton");
  OKButton->SetParent(this);
  OKButton->SetBounds(299, 218, 75, 25);
  OKButton->SetCaption(u"OK");
  OKButton->SetModalResult(mrOk);
  OKButton->SetDefault(true);

  // Blue and underlined as a web link. Its Color stays unset: here a label's Color fills its
  // background, which in blue would hide the blue text.
  Label1 = MakeLabel(this, Panel1, "Label1", 159, 116, 114, 14, kMakerWebAddress,
                     TFont{.Name = u"Arial", .Height = -11, .Color = clBlue, .Style = fsUnderline});
  Label1->SetCursor(crHandPoint);
  Label1->OnClick = [this](TObject* sender) { Label1Click(sender); };
}

void TAboutBox::Label1Click(TObject* /*Sender*/) {
  ShellExecuteW(Handle(), u"open", kProductPageUrl, nullptr, nullptr, SW_SHOWNORMAL);
}
