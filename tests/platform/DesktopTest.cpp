// The program on the desktop: every caption of every form fits its control in the face it is
// really drawn with, the status line is a status bar for assistive technology, every window
// carries the program's icon, and the run ends by destroying the forms before the toolkit.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <climits>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "datasets/CargaDatosSQLite.h"
#include "datasets/GuardaDatosSQLite.h"
#include "mainwindow/ABOUT.h"
#include "mainwindow/UPpal.h"
#include "Internal.h"
#include "platform/Prompter.h"
#include "tests/datasets/BrowseFixture.h"

namespace {

// The room a caption needs beyond its own width: a button's or an edit's frame and some air on
// each side, a group box's title inset, a combo box's arrow.
constexpr int kButtonClear = 6;
// Line edits and combo boxes both take this clearance on each side; a combo box also loses
// kComboArrow, so a 120 px combo leaves 120 - 12 - 20 = 88 px for each item's text.
constexpr int kEditClear = 6;
constexpr int kTitleInset = 8;
constexpr int kComboArrow = 20;
// Taken from both sides of each header section, so a 60 px column leaves 52 px for its title.
constexpr int kCellClear = 4;

// Fault messages are std::string, so captions are carried over as UTF-8.
std::string Utf8(const QString& text) { return text.toStdString(); }

QString WithoutAccessKey(QString text) {
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
  return text;
}

// Measures one form's captions against the fonts and geometry its widgets really have. Each call
// to Faults appends the face entries to faults_ again, so the tests build one instance per form
// and call it once.
class CaptionCheck {
 public:
  explicit CaptionCheck(TCustomForm& form) : form_(form) {}

  // Control faults come first, in component order, and the face notes follow them. wrongFaces_ is
  // a set, so a face used by many controls is reported once.
  std::vector<std::string> Faults() {
    QWidget* window = WidgetOf(&form_);
    // The window is shown and its events processed before anything is measured, so the widgets
    // have their laid-out sizes and resolved fonts.
    window->show();
    QApplication::processEvents();
    // Walks every component the form owns, not just its direct children, so controls nested in
    // panels and tab pages are reached too.
    for (int i = 0; i < form_.ComponentCount(); ++i) {
      auto* control = dynamic_cast<TControl*>(form_.Components(i));
      // Pages not shown count too: a person may show them. A form it owns is checked on its own.
      if (control != nullptr && WidgetOf(control) != nullptr && control->Visible() &&
          dynamic_cast<TCustomForm*>(control) == nullptr) {
        Check(*control);
      }
    }
    window->hide();
    for (const std::string& face : wrongFaces_) faults_.push_back(face);
    return faults_;
  }

 private:
  void Fault(const TControl& control, const std::string& what) {
    faults_.push_back(control.Name() + ": " + what);
  }

  // Whether the captions' faces stand in for the forms' fonts (the wider fallback would not fit).
  void CheckFace(const QFont& font) {
    // Maps a form's font family to the face it must really be drawn in; "Segoe UI" counts as right
    // when it is drawn in Lato. A family missing from the map is never reported.
    static const std::map<QString, QString> kDrawnIn = {
        {QStringLiteral("Tahoma"), QStringLiteral("Tahoma")},
        {QStringLiteral("MS Sans Serif"), QStringLiteral("MS Sans Serif")},
        {QStringLiteral("Segoe UI"), QStringLiteral("Lato")},
    };
    auto expected = kDrawnIn.find(font.family());
    QString drawn = QFontInfo(font).family();
    if (expected != kDrawnIn.end() && drawn != expected->second) {
      wrongFaces_.insert("\"" + Utf8(font.family()) + "\" is drawn in " + Utf8(drawn));
    }
  }

  // width appears only in the message; room is what the text must fit in. A 75 px button leaves 75
  // - 12 = 63 px, so a 70 px caption is reported as "needs 70 px, has 63 of 75".
  void FitsWidth(const TControl& control, const QString& text, int width, int room) {
    int needed = QFontMetrics(WidgetOf(&control)->font()).horizontalAdvance(text);
    if (needed > room) {
      Fault(control, "\"" + Utf8(text) + "\" needs " + std::to_string(needed) + " px, has " +
                         std::to_string(room) + " of " + std::to_string(width));
    }
  }

  // Only the first matching widget class is checked. The panel check further down runs on its own,
  // whichever branch was taken.
  void Check(const TControl& control) {
    QWidget* widget = WidgetOf(&control);
    CheckFace(widget->font());
    QFontMetrics metrics(widget->font());
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      QRect box = label->contentsRect();
      // A wrapping label is measured at its box width with unbounded height, so only its height
      // can fall short.
      if (label->wordWrap()) {
        QRect needed = metrics.boundingRect(0, 0, box.width(), INT_MAX, Qt::TextWordWrap,
                                            label->text());
        if (needed.height() > box.height()) {
          Fault(control, "wrapped \"" + Utf8(label->text()) + "\" needs " +
                             std::to_string(needed.height()) + " px of height, has " +
                             std::to_string(box.height()));
        }
      } else {
        FitsWidth(control, label->text(), label->width(), box.width());
        // A one-line label must also fit the font's full line height, not just its width.
        if (metrics.height() > box.height()) {
          Fault(control, "\"" + Utf8(label->text()) + "\" is " + std::to_string(metrics.height()) +
                             " px high, has " + std::to_string(box.height()));
        }
      }
      // Every label, wrapped or not, is checked against the controls beside it.
      CheckClearOfSiblings(control, label->geometry());
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
      // The access-key markers are dropped first, since they take no width when drawn.
      FitsWidth(control, WithoutAccessKey(button->text()), button->width(),
                button->width() - 2 * kButtonClear);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      FitsWidth(control, group->title(), group->width(), group->width() - 2 * kTitleInset);
    } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
      // Every tab whole, with no scroll arrows.
      int needed = tabs->tabBar()->sizeHint().width();
      if (needed > tabs->width()) {
        Fault(control, "the tabs need " + std::to_string(needed) + " px, have " +
                           std::to_string(tabs->width()));
      }
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      // Only the placeholder text is measured; a line edit has no other caption to check.
      FitsWidth(control, edit->placeholderText(), edit->width(), edit->width() - 2 * kEditClear);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      // Every item is measured, not just the selected one, because any item may be chosen.
      for (int i = 0; i < combo->count(); ++i) {
        FitsWidth(control, combo->itemText(i), combo->width(),
                  combo->width() - 2 * kEditClear - kComboArrow);
      }
    } else if (auto* table = qobject_cast<QTableView*>(widget)) {
      QHeaderView* header = table->horizontalHeader();
      for (int column = 0; column < header->count(); ++column) {
        // Header titles come from the model, and the header's own font is used to measure them.
        QString text = table->model()->headerData(column, Qt::Horizontal).toString();
        int width = header->sectionSize(column);
        int needed = QFontMetrics(header->font()).horizontalAdvance(text);
        if (needed > width - 2 * kCellClear) {
          Fault(control, "header \"" + Utf8(text) + "\" needs " + std::to_string(needed) +
                             " px, its column is " + std::to_string(width));
        }
      }
    }
    // This applies to any control that is a TPanel, but only when its caption is shown and not
    // empty.
    if (auto* panel = dynamic_cast<const TPanel*>(&control);
        panel != nullptr && panel->ShowCaption() && !panel->Caption().empty()) {
      // The caption is painted centred; no control of the panel may stand over it.
      QString text = QString::fromStdU16String(panel->Caption());
      QRect box = widget->contentsRect();
      FitsWidth(control, text, widget->width(), box.width());
      // Centres a box the size of the caption in the panel's contents rect, matching where the
      // caption is painted. Any visible child that overlaps that box is reported.
      QRect caption = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                          QSize(metrics.horizontalAdvance(text), metrics.height()),
                                          box);
      for (int i = 0; i < panel->ControlCount(); ++i) {
        QWidget* child = WidgetOf(panel->Controls(i));
        if (child != nullptr && panel->Controls(i)->Visible() &&
            child->geometry().intersects(caption)) {
          Fault(control, "its caption lies under " + panel->Controls(i)->Name());
        }
      }
    }
  }

  // An auto-sized label grows with its text: it must not run under the control beside it.
  void CheckClearOfSiblings(const TControl& control, const QRect& area) {
    // A control with no parent has no siblings to check. Every visible sibling with a widget
    // counts, whatever its type.
    TWinControl* parent = control.Parent();
    if (parent == nullptr) return;
    for (int i = 0; i < parent->ControlCount(); ++i) {
      TControl* sibling = parent->Controls(i);
      if (sibling == &control || WidgetOf(sibling) == nullptr || !sibling->Visible()) {
        continue;
      }
      if (WidgetOf(sibling)->geometry().intersects(area)) {
        Fault(control, "runs under " + sibling->Name());
      }
    }
  }

  TCustomForm& form_;
  std::vector<std::string> faults_;
  std::set<std::string> wrongFaces_;
};

// Puts each fault on its own indented line under the form's name in the failure message.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += "\n  " + line;
  return all;
}

class Desktop : public browsetest::BrowseDataHome {};

TEST_F(Desktop, EveryCaptionOfEveryFormFitsItsControlInTheFaceDrawn) {
  MakeDatabase();
  Store({.nombre = "Uno"});
  // The other forms are owned by the main window. Faults skips components that are forms, so each
  // of them is checked only in its own pass.
  TForm_QR main(Application);
  TAboutBox about(&main);
  TFGuardarSQLite save(&main);
  TFLeerSQLite browse(&main);
  struct Form {
    const char* name;
    TCustomForm* form;
  };
  for (const Form& each : {Form{"main window", &main}, Form{"About box", &about},
                           Form{"save dialog", &save}, Form{"browse dialog", &browse}}) {
    std::vector<std::string> faults = CaptionCheck(*each.form).Faults();
    EXPECT_TRUE(faults.empty()) << each.name << ":" << Joined(faults);
  }
}

TEST(DesktopStatusBar, ReadsAsAStatusBarWithItsLine) {
  TForm_QR form(Application);
  // The expected accessible name has no leading tab, so the tab must not show up in what assistive
  // technology reads.
  form.StatusBar1->SetSimpleText(u"\tImagen: 174x174 px - 96 PPP");
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(WidgetOf(form.StatusBar1));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->role(), QAccessible::StatusBar);
  EXPECT_EQ(bar->text(QAccessible::Name), QStringLiteral("Imagen: 174x174 px - 96 PPP"));
}

TEST(DesktopIcon, EveryFormAndMessageBoxCarriesTheProgramIcon) {
  TForm_QR main(Application);
  TAboutBox about(&main);
  for (TCustomForm* form : std::initializer_list<TCustomForm*>{&main, &about}) {
    EXPECT_FALSE(WidgetOf(form)->windowIcon().isNull()) << form->Name();
  }
  // A real message box with no owner (no scripted answerer) takes the application's icon: look
  // at it once it is up, then answer it.
  bool boxHadIcon = false;
  // A zero-delay timer fires inside the modal loop that MessageBoxW runs. It compares the box's
  // icon with the application's by cacheKey, then clicks the default button so that MessageBoxW
  // returns.
  QTimer::singleShot(0, [&boxHadIcon] {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr) return;
    boxHadIcon = !box->windowIcon().isNull() &&
                 box->windowIcon().cacheKey() == QApplication::windowIcon().cacheKey();
    if (auto* message = qobject_cast<QMessageBox*>(box)) message->defaultButton()->click();
  });
  MessageBoxW(nullptr, u"Texto", u"Título", MB_OK);
  EXPECT_TRUE(boxHadIcon);
  // The application icon must have at least one real size, not just be non-null.
  EXPECT_FALSE(QApplication::windowIcon().availableSizes().empty());
}

// Records whether the toolkit was still there when the form was destroyed.
struct ProbeForm : TForm {
  using TForm::TForm;
  // Writes which case held so the death test can match it on stderr.
  ~ProbeForm() override {
    std::fprintf(stderr, QApplication::instance() != nullptr ? "form destroyed, toolkit alive\n"
                                                              : "form destroyed too late\n");
  }
};

TEST(DesktopShutdown, DestroysTheFormsThenTheToolkit) {
  // In the threadsafe style the child process runs the test binary from the start before it
  // reaches the statement.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // _Exit(0) skips static destructors and atexit handlers, so the output shows only what Shutdown
  // did. The pattern requires the form's message to come before "toolkit gone".
  EXPECT_EXIT(
      {
        ProbeForm* form = nullptr;
        Application->CreateForm(form);
        Application->Shutdown();
        std::fprintf(stderr, QApplication::instance() == nullptr ? "toolkit gone\n"
                                                                 : "toolkit left\n");
        std::fflush(stderr);
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "form destroyed, toolkit alive\ntoolkit gone");
}

}  // namespace
