// The About box: the product's name, the running program file's version, the copyright line, a
// one-line description and a link to the product's web page. The main window's About command
// creates it, shows it modally and deletes it.
#pragma once

#include "mainwindow/WebLinks.h"
#include "platform/Vcl.h"

// The copyright line of the box. Its link shows the maker's web address and opens the product's
// page, the same two settings as the main window's link (WebLinks.h).
inline constexpr char16_t kAboutCopyright[] = u"Copyright © 2024 Klemvarto";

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
