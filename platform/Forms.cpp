// TCustomForm over a top-level QWidget (modal runs, closing, resizing, placement, borders),
// TApplication over QApplication, and TScreen.
#include "platform/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <climits>
#include <string>
#include <unistd.h>

#include "platform/Desktop.h"
#include "platform/FileReplace.h"
#include "Internal.h"
#include "platform/Menus.h"
#include "platform/Prompter.h"
#include "QtBridge.h"
#include "platform/StdCtrls.h"

TApplication* Application = new TApplication;
TScreen* Screen = new TScreen;

namespace {

// The window of a form: the close box, resizing and the Enter key become the form's events.
class FormWidget : public QWidget {
 public:
  explicit FormWidget(QWidget* parent) : QWidget(parent, parent ? Qt::Dialog : Qt::Window) {}
  TCustomForm* form = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (form == nullptr || form->UserCloses()) event->accept();
    else event->ignore();
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (form != nullptr) LayerAccess::FireResize(*form);
  }
  bool focusNextPrevChild(bool next) override {
    return form != nullptr ? LayerAccess::FocusNextStop(*form, next)
                           : QWidget::focusNextPrevChild(next);
  }
  // Reached by the keys the focused control left (a button leaves Return and Enter here).
  void keyPressEvent(QKeyEvent* event) override {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (form != nullptr && enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      if (TButton* button = form->ButtonForEnter()) {
        button->Click();
        return;
      }
    }
    QWidget::keyPressEvent(event);
  }
};

// Calls visit(button) for every button among the controls inside parent.
template <typename Visit>
void ForEachButton(const TWinControl& parent, const Visit& visit) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* child = parent.Controls(i);
    if (auto* button = dynamic_cast<TButton*>(child)) {
      visit(*button);
    } else if (auto* inner = dynamic_cast<TWinControl*>(child)) {
      ForEachButton(*inner, visit);
    }
  }
}

QWidget* OwnerWindow(TComponent* owner) {
  for (TComponent* c = owner; c != nullptr; c = c->Owner()) {
    if (auto* form = dynamic_cast<TCustomForm*>(c)) return WidgetOf(form);
  }
  return nullptr;
}

int argcStore = 1;
char argv0[] = "pixmarko";
char* argvStore[] = {argv0, nullptr};

}  // namespace

// ---- TCustomForm ----

TCustomForm::TCustomForm(TComponent* owner)
    : TWinControl(owner, new FormWidget(OwnerWindow(owner))), client_(new QWidget) {
  auto* frame = static_cast<FormWidget*>(Widget());
  frame->form = this;
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(client_, 1);
  // The button that Enter would click shows as the default one, as the focus moves.
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QObject::connect(app, &QApplication::focusChanged, frame, [frame](QWidget* old, QWidget* now) {
      const bool here = (old != nullptr && old->window() == frame) ||
                        (now != nullptr && now->window() == frame);
      if (here && frame->form != nullptr) frame->form->MarkEnterButton();
    });
  }
}

TCustomForm::~TCustomForm() {
  if (auto* frame = static_cast<FormWidget*>(Widget())) frame->form = nullptr;
  // The derived form is gone by now: no widget may call its handlers while they are taken down.
  for (int i = 0; i < ComponentCount(); ++i) {
    if (auto* control = dynamic_cast<TControl*>(Components(i))) {
      if (WidgetOf(control) != nullptr) WidgetOf(control)->blockSignals(true);
    }
  }
  DestroyComponents();
}

QWidget* TCustomForm::ClientWidget() const { return client_; }

void TCustomForm::SetText(const UnicodeString& caption) {
  TWinControl::SetText(caption);
  if (Widget() != nullptr) Widget()->setWindowTitle(ToQ(caption));
}

void TCustomForm::SetMenu(TMainMenu* menu) {
  auto* layout = static_cast<QVBoxLayout*>(Widget()->layout());
  layout->setMenuBar(LayerAccess::Bar(*menu));
}

void TCustomForm::SetMinSize(int minWidth, int minHeight) {
  Widget()->setMinimumSize(minWidth, minHeight);
}

void TCustomForm::SetClientSize(int width, int height) {
  QWidget* frame = Widget();
  int menuHeight = frame->layout()->menuBar() ? frame->layout()->menuBar()->sizeHint().height() : 0;
  frame->resize(width, height + menuHeight);
  client_->resize(width, height);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle style) {
  resizable_ = style == bsSizeable || style == bsSizeToolWin;
  if (style == bsDialog || style == bsToolWindow) {
    // Qt passes the wanted buttons to the window manager only when the flags are customised;
    // a dialog border has a title and a close box, nothing to minimise or maximise.
    QWidget* frame = Widget();
    frame->setWindowFlags((frame->windowFlags() & ~Qt::WindowMinMaxButtonsHint) |
                          Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
  }
}

void TCustomForm::SetIcon(const UnicodeString& resourcePath) {
  Widget()->setWindowIcon(QIcon(ToQ(resourcePath)));
}

void TCustomForm::PlaceOnScreen() {
  if (placed_) return;
  placed_ = true;
  QWidget* frame = Widget();
  QRect area;
  if (position_ == poMainFormCenter && Application->MainForm() != nullptr &&
      Application->MainForm() != this) {
    area = WidgetOf(Application->MainForm())->frameGeometry();
  } else if (position_ != poDesigned && QGuiApplication::primaryScreen() != nullptr) {
    area = QGuiApplication::primaryScreen()->availableGeometry();
  } else {
    return;
  }
  QSize size = frame->frameGeometry().size();
  frame->move(area.x() + (area.width() - size.width()) / 2,
              area.y() + (area.height() - size.height()) / 2);
}

TButton* TCustomForm::FocusedButton() const {
  QWidget* focus = Widget() != nullptr ? Widget()->focusWidget() : nullptr;
  TButton* focused = nullptr;
  if (focus != nullptr) {
    ForEachButton(*this, [&](TButton& button) {
      if (WidgetOf(&button) == focus) focused = &button;
    });
  }
  return focused;
}

TButton* TCustomForm::ButtonForEnter() const {
  if (TButton* focused = FocusedButton()) return focused;
  // The default button as Enter reaches it: only while a person could press it.
  QWidget* shown = defaultButton_ != nullptr ? WidgetOf(defaultButton_) : nullptr;
  if (shown == nullptr || !shown->isVisibleTo(Widget()) || !shown->isEnabled()) return nullptr;
  return defaultButton_;
}

void TCustomForm::SetDefaultButton(TButton* button) {
  defaultButton_ = button;
  MarkEnterButton();
}

void TCustomForm::MarkEnterButton() {
  TButton* focused = FocusedButton();
  TButton* target = focused != nullptr ? focused : defaultButton_;
  ForEachButton(*this, [&](TButton& button) {
    auto* shown = static_cast<QPushButton*>(WidgetOf(&button));
    if (shown != nullptr) shown->setDefault(&button == target);
  });
}

bool TCustomForm::FocusNextStop(bool forward) {
  std::vector<QWidget*> stops;
  CollectTabStops(stops);
  if (stops.empty()) return false;
  // The stop that holds the focus: the innermost one, which comes last of those holding it.
  QWidget* focus = Widget()->focusWidget();
  std::ptrdiff_t current = -1;
  for (std::size_t i = 0; i < stops.size(); ++i) {
    if (focus != nullptr && (stops[i] == focus || stops[i]->isAncestorOf(focus))) current = static_cast<std::ptrdiff_t>(i);
  }
  const auto count = std::ssize(stops);
  std::ptrdiff_t next = current < 0 ? (forward ? 0 : count - 1)
                                    : (current + (forward ? 1 : count - 1)) % count;
  stops[static_cast<std::size_t>(next)]->setFocus(forward ? Qt::TabFocusReason
                                                          : Qt::BacktabFocusReason);
  return true;
}

void TCustomForm::Show() {
  // Fixed at the size the form has when it opens; the window manager then offers no resizing.
  if (!resizable_) Widget()->setFixedSize(Widget()->size());
  PlaceOnScreen();
  Widget()->show();
  Widget()->raise();
  Widget()->activateWindow();
}

TModalResult TCustomForm::ShowModal() {
  modalResult_ = mrNone;
  inModal_ = true;
  TModalResult result = mrCancel;
  try {
    result = CurrentPrompter().RunModal(*this);
  } catch (...) {
    inModal_ = false;
    Widget()->hide();
    throw;
  }
  inModal_ = false;
  Widget()->hide();
  modalResult_ = result;
  return result;
}

bool TCustomForm::UserCloses() {
  if (inModal_) {
    modalResult_ = mrCancel;
    EndModalRunsThatAreDone();
    return true;
  }
  bool accepted = true;
  DispatchEvent([this, &accepted] {
    TCloseAction action = caHide;
    if (OnClose) OnClose(this, action);
    accepted = action != caNone;
  });
  if (accepted && Application->MainForm() == this) Application->Terminate();
  return accepted;
}

void TCustomForm::Close() {
  if (UserCloses() && Widget() != nullptr) {
    static_cast<FormWidget*>(Widget())->form = nullptr;
    Widget()->hide();
    static_cast<FormWidget*>(Widget())->form = this;
  }
}

void TCustomForm::FireResize() {
  DispatchEvent([this] {
    if (OnResize) OnResize(this);
  });
}

// ---- TApplication ----

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() = default;

void TApplication::Initialize() {
  // First, on every call: nothing the program writes may end it by a signal.
  LetWritesFailInsteadOfEndingTheProgram();
  if (QApplication::instance() != nullptr) return;
  auto* application = new QApplication(argcStore, argvStore);
  QApplication::setQuitOnLastWindowClosed(false);
  PrepareDesktop(*application);
  QGuiApplication::setDesktopFileName(QStringLiteral("pixmarko"));
}

void TApplication::Shutdown() {
  mainForm_ = nullptr;
  DestroyComponents();
  // Qt hands what the program left on the clipboard to the desktop's clipboard manager here.
  delete QApplication::instance();
}

void TApplication::SetTitle(const UnicodeString& title) { title_ = title; }

void TApplication::Run() {
  if (mainForm_ == nullptr) return;
  mainForm_->Show();
  running_ = true;
  QApplication::exec();
  running_ = false;
}

void TApplication::Terminate() {
  // exit(), not quit(): Qt 6's quit() first tries to close every window, which would run the
  // main form's OnClose (and its question) a second time.
  if (running_) QApplication::exit(0);
}

void TApplication::ProcessMessages() { QApplication::processEvents(); }

void TApplication::ShowException(const Exception& exception) {
  CurrentPrompter().ShowBox(BoxKind::ExceptionBox, nullptr, exception.Message(), title_,
                            MB_OK | MB_ICONERROR);
}

void TApplication::HandleException() {
  try {
    throw;
  } catch (const Exception& e) {
    ShowException(e);
  } catch (const std::exception& e) {
    ShowException(Exception(NarrowToUnicode(e.what())));
  } catch (const std::string& text) {
    ShowException(Exception(NarrowToUnicode(text)));
  } catch (...) {
    ShowException(Exception(u""));
  }
}

UnicodeString TApplication::ExeName() const {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return u"";
  return NarrowToUnicode(std::string(path, static_cast<std::size_t>(length)));
}

// ---- TScreen ----

void TScreen::SetCursor(TCursor cursor) {
  if (QGuiApplication::instance() == nullptr) {
    cursor_ = cursor;
    return;
  }
  if (cursor == crDefault) {
    if (cursor_ != crDefault) QGuiApplication::restoreOverrideCursor();
  } else {
    Qt::CursorShape shape = cursor == crHourGlass ? Qt::WaitCursor
                            : cursor == crHandPoint ? Qt::PointingHandCursor
                                                    : Qt::ArrowCursor;
    if (cursor_ == crDefault) QGuiApplication::setOverrideCursor(QCursor(shape));
    else QGuiApplication::changeOverrideCursor(QCursor(shape));
  }
  cursor_ = cursor;
}

int TScreen::PixelsPerInch() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}
