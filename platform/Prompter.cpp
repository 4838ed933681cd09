// The real dialogs behind the prompter seam.
#include "platform/Prompter.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

#include <vector>

#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "Internal.h"
#include "QtBridge.h"

namespace {

// The save dialog proposes patterns such as "*.svg" in its name box. A name holding a wildcard
// is a pattern, not a file's name: accepting it leaves the dialog open rather than choosing a
// file literally called "*.svg".
class SaveFileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;
  void accept() override {
    static const QRegularExpression wildcard(QStringLiteral("[*?]"));
    // Only the first chosen path's file name is checked, so a wildcard in a folder name does not
    // hold the dialog open.
    const QStringList chosen = selectedFiles();
    if (!chosen.isEmpty() && QFileInfo(chosen.first()).fileName().contains(wildcard)) return;
    QFileDialog::accept();
  }
};

// A form shown modally and the nested loop that waits for it; modalRuns is a stack with the
// innermost run last.
struct ModalRun {
  TCustomForm* form;
  QEventLoop* loop;
};
std::vector<ModalRun> modalRuns;

// The parent is the owner's top-level window, else the innermost modal form, so a box opened
// during a modal run sits over it, else the main form, else none.
QWidget* BoxParent(HWND owner) {
  if (owner != nullptr && WidgetOf(owner) != nullptr) return WidgetOf(owner)->window();
  if (!modalRuns.empty()) return WidgetOf(modalRuns.back().form);
  if (Application->MainForm() != nullptr) return WidgetOf(Application->MainForm());
  return nullptr;
}

// "name|pattern|name|pattern" into Qt's filters; the names already show their patterns.
QStringList ToQtFilters(const UnicodeString& filter) {
  // "PNG|*.png" becomes "PNG (*.png)"; "PNG (*.png)|*.png" stays as its name. A last name with no
  // pattern after it is dropped.
  QStringList parts = ToQ(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i];
    QString pattern = parts[i + 1];
    pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << (name.contains(pattern) ? name : name + QStringLiteral(" (") + pattern + QLatin1Char(')'));
  }
  return filters;
}

class QtPrompter : public TPrompter {
 public:
  int ShowBox(BoxKind kind, HWND owner, const UnicodeString& text, const UnicodeString& caption,
              UINT flags) override {
    QMessageBox box(BoxParent(owner));
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(ToQ(caption));
    box.setText(ToQ(text));
    // The low four bits of flags choose the buttons and the next four the icon, as in the Win32
    // MB_ values.
    switch (flags & 0xF0) {
      case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
      case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
      case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
      case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
      default: box.setIcon(kind == BoxKind::ExceptionBox ? QMessageBox::Critical : QMessageBox::NoIcon);
    }
    // Only MB_YESNO gets two buttons; any other button set becomes one button and the result is
    // always IDOK.
    if ((flags & 0x0F) == MB_YESNO) {
      QPushButton* yes = box.addButton(QStringLiteral("&Sí"), QMessageBox::YesRole);
      QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
      yes->setObjectName(QStringLiteral("yes"));
      no->setObjectName(QStringLiteral("no"));
      box.setDefaultButton(yes);
      box.setEscapeButton(no);
      box.exec();
      // Anything but a click on yes, escape included, gives IDNO.
      return box.clickedButton() == yes ? IDYES : IDNO;
    }
    QPushButton* ok = box.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    return IDOK;
  }

  bool ExecuteColorDialog(TColorDialog& dialog) override {
    QColor chosen = QColorDialog::getColor(ToQColor(dialog.Color()), BoxParent(nullptr));
    // An invalid colour means the dialog was cancelled; the dialog's colour is then left as it
    // was.
    if (!chosen.isValid()) return false;
    dialog.SetColor(FromQColor(chosen));
    return true;
  }

  bool ExecuteSaveDialog(TSavePictureDialog& dialog) override {
    SaveFileDialog files(BoxParent(nullptr));
    files.setAcceptMode(QFileDialog::AcceptSave);
    files.setFileMode(QFileDialog::AnyFile);
    files.setOption(QFileDialog::DontUseNativeDialog, true);
    // Overwrite is confirmed only when the dialog's options ask for it.
    files.setOption(QFileDialog::DontConfirmOverwrite, !(dialog.Options() & ofOverwritePrompt));
    files.setNameFilters(ToQtFilters(dialog.Filter()));
    files.setDefaultSuffix(ToQ(dialog.DefaultExt()));
    QString name = ToQ(dialog.FileName());
    if (!name.isEmpty()) files.selectFile(name);  // a pattern stands in the name box as given
    if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty()) return false;
    dialog.SetFileName(FromQ(files.selectedFiles().first()));
    return true;
  }

  TModalResult RunModal(TCustomForm& form) override {
    QWidget* window = WidgetOf(&form);
    window->setWindowModality(Qt::ApplicationModal);
    form.Show();
    QEventLoop loop;
    modalRuns.push_back({&form, &loop});
    // A form that set its result while being shown never enters the loop, since only
    // EndModalRunsThatAreDone quits it.
    if (form.ModalResult() == mrNone) loop.exec();
    modalRuns.pop_back();
    // A run ended with no result counts as cancelled.
    return form.ModalResult() == mrNone ? mrCancel : form.ModalResult();
  }

  bool OpenUrl(const UnicodeString& url) override {
    return QDesktopServices::openUrl(QUrl(ToQ(url)));
  }
};

QtPrompter realPrompter;
TPrompter* current = &realPrompter;

}  // namespace

// Null restores the real prompter, so current is never null.
void SetPrompter(TPrompter* prompter) { current = prompter != nullptr ? prompter : &realPrompter; }

TPrompter& CurrentPrompter() { return *current; }

// Only the innermost run is quit; an outer form whose result is already set waits for a later call
// once it is innermost.
void EndModalRunsThatAreDone() {
  if (!modalRuns.empty() && modalRuns.back().form->ModalResult() != mrNone) {
    modalRuns.back().loop->quit();
  }
}
