// What a person's keyboard and mouse do in the layer's controls: the memo keeps every character
// typed or set, Tab leaves a memo and a grid, menus carry access keys, a double click anywhere
// on a grid is its double click, Return and Enter click the button the VCL's rule gives.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QWidget>

#include <map>
#include <string>

#include "Internal.h"
#include "platform/Vcl.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TableRows.h"

namespace {

// Creates a control owned by the form, which therefore frees it. The name is what TabWalk reports
// and what findChild looks up. The parent decides which container the control sits in, so a button
// put in a group box belongs to that box.
template <typename T>
T* Put(TForm& form, const char* name, TWinControl* parent, int left, int top, int width,
       int height) {
  T* control = new T(&form);
  control->SetName(name);
  control->SetParent(parent);
  control->SetBounds(left, top, width, height);
  return control;
}

// Runs the message loop three times, so work posted while earlier messages were handled also runs
// before a test reads focus or geometry.
void Settle() {
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
}

void Key(QWidget* target, int key, const QString& text = {}) {
  // sendEvent delivers each event at once, so the key has taken effect when Key returns, without
  // running the loop.
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

// Types a text key by key into the widget that has the focus in the form's window.
void Type(TForm& form, const QString& text) {
  // Key code 0 with the character as its text makes each event plain text input. The focused
  // widget is read again for every character, so the text goes wherever focus is at that moment.
  for (QChar c : text) Key(WidgetOf(&form)->focusWidget(), 0, QString(c));
}

// The controls that Tab visits from the focused one, by name, until it comes back.
std::vector<std::string> TabWalk(TForm& form, int steps) {
  std::vector<std::string> names;
  for (int i = 0; i < steps; ++i) {
    Key(WidgetOf(&form)->focusWidget(), Qt::Key_Tab);
    QWidget* focused = WidgetOf(&form)->focusWidget();
    // An empty name stands for a step after which no widget in the window has focus.
    names.push_back(focused != nullptr ? focused->objectName().toStdString() : "");
  }
  return names;
}

TEST(Input, MemoTextIsItsLinesJoinedByCrLfWithEveryOtherCharacterAsHeld) {
  TForm form(Application);
  auto* memo = Put<TMemo>(form, "memo", &form, 0, 0, 200, 100);
  // Each case is set from code and then typed in one go. A lone LF or CR becomes CRLF, while
  // separators, no-break spaces and noncharacters are held as they are.
  struct Case {
    const char* name;
    UnicodeString text, expected;
  } cases[] = {
      {"no-break space", u"a\u00A0b", u"a\u00A0b"},
      {"line separator", u"a\u2028b", u"a\u2028b"},
      {"paragraph separator", u"a\u2029b", u"a\u2029b"},
      {"frame marks", u"\uFDD0a\uFDD1\uFDD1", u"\uFDD0a\uFDD1\uFDD1"},
      {"lines", u"a\r\nb\r\n", u"a\r\nb\r\n"},
      {"lone breaks", u"a\nb\rc", u"a\r\nb\r\nc"},
      {"only a break", u"\r\n", u"\r\n"},
      {"mixed", u"\u2029\r\n\u00A0\t\u2029x", u"\u2029\r\n\u00A0\t\u2029x"},
  };
  ForEachRow(cases, [&](const Case& c) {
    memo->SetText(c.text);
    EXPECT_EQ(memo->Text(), c.expected) << c.name;
    memo->UserTypes(c.text);
    EXPECT_EQ(memo->Text(), c.expected) << c.name << " (typed at once)";
  });
}

TEST(Input, KeysTypedIntoTheMemoKeepEveryCharacterAndTabMovesOn) {
  TForm form(Application);
  form.SetClientSize(300, 200);
  auto* memo = Put<TMemo>(form, "memo", &form, 0, 0, 200, 100);
  Put<TButton>(form, "next", &form, 0, 120, 75, 25);
  form.Show();
  Settle();
  memo->SetFocus();
  // The typed text holds a paragraph separator, a no-break space and a noncharacter. None of them
  // may be turned into a line break or dropped.
  Type(form, QString::fromUtf16(u"a\u2029b\u00A0c\uFDD0d"));
  EXPECT_EQ(memo->Text(), u"a\u2029b\u00A0c\uFDD0d");
  // Tab is sent with a tab as its text. The memo must pass focus on rather than insert it, so the
  // text stays unchanged and focus reaches the next button.
  Key(WidgetOf(memo), Qt::Key_Tab, QStringLiteral("\t"));
  EXPECT_EQ(memo->Text(), u"a\u2029b\u00A0c\uFDD0d");
  EXPECT_EQ(WidgetOf(&form)->focusWidget()->objectName(), QStringLiteral("next"));
  form.Close();
}

TEST(Input, TabLeavesTheGridAndWalksTheDialogInItsOrder) {
  TForm form(Application);
  form.SetClientSize(691, 332);
  auto* grid = Put<TStringGrid>(form, "grid", &form, 0, 34, 691, 249);
  grid->SetColCount(4);
  auto* panel = Put<TPanel>(form, "panel", &form, 0, 0, 691, 34);
  panel->SetAlign(alTop);
  Put<TEdit>(form, "search", panel, 66, 7, 121, 23);
  Put<TButton>(form, "b1", &form, 432, 296, 75, 25);
  Put<TButton>(form, "b2", &form, 513, 296, 75, 25);
  Put<TButton>(form, "b3", &form, 594, 296, 75, 25);
  form.Show();
  Settle();
  grid->SetFocus();
  // The grid is created before the panel, yet five Tabs from it reach the search edit in the top
  // panel, then the three buttons, and end back on the grid.
  EXPECT_EQ(TabWalk(form, 5), (std::vector<std::string>{"search", "b1", "b2", "b3", "grid"}));
  form.Close();
}

TEST(Input, GridRowsHeaderAndColumnsStandOnTheirSizePlusTheGridLine) {
  TForm form(Application);
  auto* grid = Put<TStringGrid>(form, "grid", &form, 0, 0, 400, 200);
  grid->SetColCount(3);
  grid->SetRowCount(5);
  grid->SetDefaultRowHeight(24);
  grid->SetColWidth(0, 148);
  grid->SetColWidth(1, 93);
  form.Show();
  Settle();
  auto* table = static_cast<QTableView*>(WidgetOf(grid));
  // Each size counts one extra pixel for the grid line. The header row is 24 + 1 = 25, each listed
  // row starts 25 further down (row 3 at 75), and columns start at 148 + 1 = 149 and 149 + 93 + 1
  // = 243.
  EXPECT_EQ(table->horizontalHeader()->height(), 25);
  EXPECT_EQ(table->rowViewportPosition(1), 25);
  EXPECT_EQ(table->rowViewportPosition(3), 75);
  EXPECT_EQ(table->columnViewportPosition(1), 149);
  EXPECT_EQ(table->columnViewportPosition(2), 149 + 94);
  form.Close();
}

// Return and the keypad's Enter click the focused button in any form, else the form's default
// button while it can be pressed; a control that takes Return itself (the memo) keeps it. The
// focused button, else the default one, shows as the default button.
TEST(Input, EnterClicksTheFocusedButtonElseTheDefaultOne) {
  TForm form(Application);
  form.SetClientSize(400, 300);
  Put<TEdit>(form, "edit", &form, 0, 0, 100, 23);
  Put<TMemo>(form, "memo", &form, 0, 30, 100, 60);
  Put<TStringGrid>(form, "grid", &form, 110, 0, 200, 100);
  auto* box = Put<TGroupBox>(form, "box", &form, 0, 150, 200, 80);
  std::map<std::string, TButton*> buttons = {
      {"ok", Put<TButton>(form, "ok", &form, 220, 260, 75, 25)},
      {"cancel", Put<TButton>(form, "cancel", &form, 300, 260, 75, 25)},
      {"inner", Put<TButton>(form, "inner", box, 10, 20, 75, 25)},
  };
  std::string clicked;
  for (auto& [name, button] : buttons) {
    button->OnClick = [&clicked, name = name](TObject*) { clicked += name; };
  }
  form.Show();
  Settle();
  struct Row {
    const char* focus;
    // Every row names where focus is, which button is the default and whether it is enabled, the
    // key and its modifiers, and what must be clicked and marked.
    const char* defaultButton;  // "" for none
    bool defaultEnabled;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* clicked;  // "" for none
    const char* marked;   // the button shown as the default one, "" for none
  } rows[] = {
      {"edit", "ok", true, Qt::Key_Return, Qt::NoModifier, "ok", "ok"},
      {"edit", "ok", true, Qt::Key_Enter, Qt::KeypadModifier, "ok", "ok"},
      {"grid", "ok", true, Qt::Key_Return, Qt::NoModifier, "ok", "ok"},
      {"ok", "ok", true, Qt::Key_Return, Qt::NoModifier, "ok", "ok"},
      {"cancel", "ok", true, Qt::Key_Return, Qt::NoModifier, "cancel", "cancel"},
      {"cancel", "ok", true, Qt::Key_Enter, Qt::KeypadModifier, "cancel", "cancel"},
      {"inner", "ok", true, Qt::Key_Return, Qt::NoModifier, "inner", "inner"},
      {"cancel", "", true, Qt::Key_Return, Qt::NoModifier, "cancel", "cancel"},
      {"cancel", "", true, Qt::Key_Enter, Qt::KeypadModifier, "cancel", "cancel"},
      {"edit", "", true, Qt::Key_Return, Qt::NoModifier, "", ""},
      {"edit", "ok", false, Qt::Key_Return, Qt::NoModifier, "", "ok"},
      {"cancel", "ok", false, Qt::Key_Return, Qt::NoModifier, "cancel", "cancel"},
      {"memo", "ok", true, Qt::Key_Return, Qt::NoModifier, "", "ok"},
      {"cancel", "ok", true, Qt::Key_Return, Qt::ShiftModifier, "", "cancel"},
      {"edit", "ok", true, Qt::Key_Return, Qt::ControlModifier, "", "ok"},
  };
  ForEachRow(rows, [&](const Row& row) {
    // Every row starts from no default button and all buttons enabled, so no row inherits state
    // from the one before.
    for (auto& [name, button] : buttons) {
      button->SetDefault(false);
      button->SetEnabled(true);
    }
    if (*row.defaultButton != '\0') {
      buttons[row.defaultButton]->SetDefault(true);
      buttons[row.defaultButton]->SetEnabled(row.defaultEnabled);
    }
    // The widget is found by the object name that SetName gave it.
    QWidget* focus = WidgetOf(&form)->findChild<QWidget*>(row.focus);
    ASSERT_NE(focus, nullptr);
    focus->setFocus();
    ASSERT_EQ(WidgetOf(&form)->focusWidget(), focus);
    clicked.clear();
    QKeyEvent press(QEvent::KeyPress, row.key, row.modifiers, QStringLiteral("\r"));
    // The marked buttons are read before the key is sent, so the mark follows from focus and
    // Default alone. Names are joined, so two marked buttons would show as both names.
    std::string marked;
    for (auto& [name, button] : buttons) {
      if (static_cast<QPushButton*>(WidgetOf(button))->isDefault()) marked += name;
    }
    EXPECT_EQ(marked, row.marked);
    // Per the rows: a disabled default clicks nothing but stays marked, the memo keeps Return, and
    // Shift or Control with Return click nothing.
    QApplication::sendEvent(focus, &press);
    EXPECT_EQ(clicked, row.clicked);
  });
  // Taking Default from a button that does not have it leaves the form's default button.
  buttons["ok"]->SetDefault(true);
  buttons["cancel"]->SetDefault(false);
  WidgetOf(&form)->findChild<QWidget*>("edit")->setFocus();
  clicked.clear();
  // The key goes to the edit with ok still the default, so Return must click ok.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(WidgetOf(&form)->focusWidget(), &press);
  EXPECT_EQ(clicked, "ok");
  form.Close();
}

TEST(Input, ADoubleClickAnywhereOnTheGridIsItsDoubleClick) {
  TForm form(Application);
  auto* grid = Put<TStringGrid>(form, "grid", &form, 0, 0, 400, 300);
  grid->SetDefaultRowHeight(24);
  grid->SetRowCount(3);
  grid->SetRow(1);
  int clicks = 0;
  grid->OnDblClick = [&](TObject*) { ++clicks; };
  form.Show();
  Settle();
  auto* table = static_cast<QTableView*>(WidgetOf(grid));
  auto doubleClick = [](QWidget* target, QPoint at) {
    // A double click is sent straight to a part of the grid's view, either the viewport or the
    // header. A press before it is not needed.
    QMouseEvent event(QEvent::MouseButtonDblClick, at, target->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  };
  // Rows are 25 pixels apart, so y = 37 falls in the second listed row, grid row 2. That double
  // click also moves Row there.
  doubleClick(table->viewport(), QPoint(20, 25 + 12));   // on the second listed row
  EXPECT_EQ(grid->Row(), 2);
  doubleClick(table->horizontalHeader(), QPoint(20, 12));  // on the header
  // Only two rows are listed, ending at 50, so y = 250 is empty space. It still counts, and Row
  // stays 2.
  doubleClick(table->viewport(), QPoint(20, 250));         // below the last row
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(grid->Row(), 2);
  form.Close();
}

TEST(Input, EachMenuItemTakesTheFirstLetterOfItsCaptionNotTakenBeforeIt) {
  TForm form(Application);
  TMainMenu menu(&form);
  auto item = [&](const char16_t* caption) {
    auto* made = new TMenuItem(&form);
    made->SetCaption(caption);
    return made;
  };
  TMenuItem* first = item(u"Archivo");
  TMenuItem* help = item(u"Ayuda");
  for (const char16_t* caption : {u"Exportar a SVG 72 dpi", u"-", u"Exportar a SVG 96 dpi",
                                  u"Salir & más", u"Ésa", u"SEX", u"42"}) {
    first->Add(item(caption));
  }
  menu.Add(first);
  menu.Add(help);
  // Top-level items share their own keys. Archivo takes A, so Ayuda takes its next letter, y.
  EXPECT_EQ(LayerAccess::Action(*first)->text(), QStringLiteral("&Archivo"));
  EXPECT_EQ(LayerAccess::Action(*help)->text(), QStringLiteral("A&yuda"));
  std::vector<QString> shown;
  for (int i = 0; i < first->Count(); ++i) {
    shown.push_back(LayerAccess::Action(*first->Items(i))->text());
  }
  // Per the expected texts: the separator has no text, and the second Exportar takes x because E
  // is taken. A literal ampersand is doubled, and É counts as a letter of its own. SEX finds S, E
  // and X all taken and gets no key, while a digit can be a key.
  EXPECT_EQ(shown, (std::vector<QString>{"&Exportar a SVG 72 dpi", "", "E&xportar a SVG 96 dpi",
                                         "&Salir && más", QString::fromUtf16(u"&Ésa"), "SEX",
                                         "&42"}));
  // The doubled ampersand is only in what is shown; the caption keeps its single one.
  EXPECT_EQ(first->Items(3)->Caption(), u"Salir & más");
  help->SetCaption(u"Archivo");  // a caption changed later takes its key among the others
  // Renamed to Archivo, the item again cannot have A, which the first item holds, so it takes r.
  EXPECT_EQ(LayerAccess::Action(*help)->text(), QStringLiteral("A&rchivo"));
}

}  // namespace
