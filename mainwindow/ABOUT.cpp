#include "mainwindow/ABOUT.h"

#include "mainwindow/FileVersionInfo.h"
#include "platform/Pictures.h"

namespace {

TFont MakeFont(const char16_t* name, int height, int style = 0, TColor color = clBlack) {
  TFont font;
  font.Name = name;
  font.Height = height;
  font.Style = style;
  font.Color = color;
  return font;
}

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
  SetFont(MakeFont(u"MS Sans Serif", -11));
  SetPosition(poMainFormCenter);

  Panel1 = new TPanel(this);
  Panel1->SetName("Panel1");
  Panel1->SetParent(this);
  Panel1->SetBounds(13, 8, 361, 198);
  Panel1->SetCaption(u"");
  Panel1->SetShowCaption(false);
  Panel1->SetFont(MakeFont(u"Arial", -11));

  ProgramIcon = new TImage(this);
  ProgramIcon->SetName("ProgramIcon");
  ProgramIcon->SetParent(Panel1);
  ProgramIcon->SetBounds(0, 0, 129, 130);
  // Stretched keeping its proportions. The largest picture, scaled down to the image's place;
  // its transparent parts take the panel's colour. A missing picture leaves the place empty.
  ProgramIcon->SetStretch(true);
  LoadPictureFromFile(*ProgramIcon, kProgramIconPath256, Panel1->Color());

  ProductName = MakeLabel(this, Panel1, "ProductName", 159, 8, 138, 33, u"Pixmarko",
                          MakeFont(u"Arial Black", -24, fsBold));
  Version = MakeLabel(this, Panel1, "Version", 159, 45, 55, 14, u"Versión 1.0",
                      MakeFont(u"Arial", -11));
  Copyright = MakeLabel(this, Panel1, "Copyright", 159, 65, 168, 14, kAboutCopyright,
                        MakeFont(u"Arial", -11));
  Comments = MakeLabel(this, Panel1, "Comments", 32, 144, 286, 39,
                       u"Generador de código de barras bidimensional QR - Quick Response Code ",
                       MakeFont(u"Segoe UI", -12));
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
                     MakeFont(u"Arial", -11, fsUnderline, clBlue));
  Label1->SetCursor(crHandPoint);
  Label1->OnClick = [this](TObject* sender) { Label1Click(sender); };
}

void TAboutBox::Label1Click(TObject* /*Sender*/) {
  ShellExecuteW(Handle(), u"open", kProductPageUrl, nullptr, nullptr, SW_SHOWNORMAL);
}
