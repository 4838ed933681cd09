// The About box: the product's name, the running program file's version, the copyright line, a
// one-line description and a link to the product's web page. The main window's About command
// creates it, shows it modally and deletes it.
#pragma once

#include "platform/Vcl.h"

// Settings of the box: the copyright line, the maker's web domain that the link shows, and the
// product's page that it opens.
inline constexpr char16_t kAboutCopyright[] = u"Copyright © 2024 Klemvarto";
inline constexpr char16_t kAboutWebDomain[] = u"www.klemvarto.example";
inline constexpr char16_t kAboutProductPage[] = u"https://www.klemvarto.example/pixmarko/";

class TAboutBox : public TForm {
 public:
  // Builds the box and shows the version of Application's program file in Version; passes on
  // bad_alloc (the half-built box is destroyed).
  explicit TAboutBox(TComponent* owner);
  ~TAboutBox() override;

  TPanel* Panel1;
  TImage* ProgramIcon;
  TLabel* ProductName;
  TLabel* Version;
  TLabel* Copyright;
  TLabel* Comments;
  TButton* OKButton;
  TLabel* Label1;

  // Opens the product's page in the default browser; a failure shows nothing.
  void Label1Click(TObject* Sender);

 private:
  void CreateComponents();
};
