// The main window as it opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "mainwindow/UPpal.h"
#include "Internal.h"
#include "tests/support/ScriptedPrompter.h"

namespace {

// Built with Application as owner and never shown, so these are the designed defaults before any
// user action: no symbol, nothing unsaved, level index 1 ("Medio"), and module size 6 and margin 4
// agreeing between the boxes and the fields.
TEST(MainWindow, OpensWithItsDefaults) {
  TForm_QR form(Application);
  EXPECT_EQ(form.Caption(), u"Klemvarto - Pixmarko (Quick Response Code)");
  EXPECT_EQ(form.Width(), 810);
  EXPECT_EQ(form.Height(), 554);
  EXPECT_EQ(form.ComboBox1->ItemIndex(), 1);
  EXPECT_EQ(form.ComboBox1->Text(), u"Medio");
  EXPECT_EQ(form.Edit1->Text(), u"6");
  EXPECT_EQ(form.Edit2->Text(), u"4");
  EXPECT_EQ(form.ModuleSize, 6);
  EXPECT_EQ(form.Margen, 4);
  EXPECT_EQ(form.Dpi, 96);
  EXPECT_EQ(form.EncodeMode, QR_MODE_8);
  EXPECT_EQ(form.CaseSensitive, 1);
  EXPECT_EQ(form.Panel1->Color(), clWhite);
  EXPECT_EQ(form.Panel2->Color(), clBlack);
  EXPECT_EQ(form.PageControl1->ActivePageIndex(), 0);
  EXPECT_EQ(form.PageControl2->ActivePageIndex(), 0);
  EXPECT_EQ(form.Panel5->Caption(), u"");
  EXPECT_EQ(form.StatusBar1->SimpleText(), u"");
  EXPECT_FALSE(form.ImageChanged);
  EXPECT_EQ(form.Symbol, nullptr);
  // The four top-level menu captions are compared one by one, in order.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(form.MainMenu1->Items(i)->Caption(),
              (std::vector<UnicodeString>{u"Archivo", u"Edición", u"Base de datos", u"Ayuda"}[i]));
  }
}

TEST(MainWindow, BusinessCardFieldsComeInTheirOrderAmongTheLabels) {
  TForm_QR form(Application);
  std::vector<std::string> edits;
  // Only TEdit children of Panel6 are collected, in control order, so the labels between them are
  // skipped and the whole list must match, order included.
  for (int i = 0; i < form.Panel6->ControlCount(); ++i) {
    if (auto* edit = ControlAs<TEdit>(form.Panel6->Controls(i))) edits.push_back(edit->Name());
  }
  EXPECT_EQ(edits, (std::vector<std::string>{"Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8",
                                              "Edit10", "Edit11", "Edit12", "Edit13"}));
}

TEST(MainWindow, MinimumSizeWinsOverASmallerSize) {
  TForm_QR form(Application);
  // Both requested sizes are below the window's minimum, so width and height stay at 810 by 554.
  form.SetWidth(500);
  form.SetHeight(300);
  EXPECT_EQ(form.Width(), 810);
  EXPECT_EQ(form.Height(), 554);
}

}  // namespace

namespace {

// Shows the window and lets the toolkit lay it out, as it does for a person.
void ShowAndSettle(TCustomForm& form) {
  form.Show();
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
}

TEST(MainWindow, CardFieldsKeepTheirDesignedPlaceOnThePageShownLater) {
  TForm_QR form(Application);
  // Measured before the window is shown, from Edit3's designed place; every field must keep this
  // same right-hand gap once its page is shown and laid out.
  const int designedMargin = form.Panel6->ClientWidth() - (form.Edit3->Left() + form.Edit3->Width());
  ShowAndSettle(form);
  form.PageControl2->UserSelectsPage(1);
  Application->ProcessMessages();
  for (TEdit* edit : {form.Edit3, form.Edit4, form.Edit5, form.Edit6, form.Edit7, form.Edit8,
                      form.Edit10, form.Edit11, form.Edit12, form.Edit13}) {
    EXPECT_EQ(edit->Left(), 102) << edit->Name();
    EXPECT_EQ(form.Panel6->ClientWidth() - (edit->Left() + edit->Width()), designedMargin)
        << edit->Name();
    // A width above 150 shows the fields kept their stretched size after layout.
    EXPECT_GT(edit->Width(), 150) << edit->Name();
  }
  form.Close();
}

// Presses Tab (or Shift+Tab) where the window's focus is; returns the widget focused then.
QWidget* PressTab(TForm_QR& form, bool forward = true) {
  // Forward Tab carries the "\t" text, so a widget that typed it would change its text; Shift+Tab
  // sends Backtab with no text.
  QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                forward ? Qt::NoModifier : Qt::ShiftModifier, forward ? QStringLiteral("\t") : QString());
  QApplication::sendEvent(WidgetOf(&form)->focusWidget(), &tab);
  return WidgetOf(&form)->focusWidget();
}

TEST(MainWindow, TabWalksEachPageThenGoesToGenerar) {
  TForm_QR form(Application);
  ShowAndSettle(form);
  form.Memo1->SetFocus();
  // From the memo, Tab goes straight to "Generar", and the memo stays empty.
  EXPECT_EQ(PressTab(form), WidgetOf(form.Button1));  // no tab typed, no stop on the picture
  EXPECT_EQ(form.Memo1->Text(), u"");

  form.PageControl2->UserSelectsPage(1);
  Application->ProcessMessages();
  // Focus starts on the page control itself, so the next stop is the card's first field.
  form.PageControl2->SetFocus();
  EXPECT_EQ(PressTab(form), WidgetOf(form.Edit3));
  form.Edit13->SetFocus();
  EXPECT_EQ(PressTab(form), WidgetOf(form.Button1));
  // Shift+Tab from "Generar" goes back to the card's last field.
  EXPECT_EQ(PressTab(form, false), WidgetOf(form.Edit13));
  form.Close();
}

}  // namespace
