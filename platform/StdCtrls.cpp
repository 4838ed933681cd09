#include "platform/StdCtrls.h"

#include <algorithm>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include <limits>

#include "platform/Forms.h"
#include "platform/Internal.h"
#include "platform/QtBridge.h"

namespace {

// The memo shows lines; its Text joins them with CR LF as the VCL's memo does.
UnicodeString ToCrLf(const QString& text) {
  QString out = text;
  out.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return FromQ(out);
}

QString FromCrLf(const UnicodeString& text) {
  QString out = ToQ(text);
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return out;
}

// Replaces a widget's text without its own change signals: the caller fires OnChange itself,
// from code directly or through the dispatch for a person's typing. False without a widget.
template <typename W, typename Set>
bool ReplaceQuietly(QWidget* widget, Set set) {
  auto* typed = static_cast<W*>(widget);
  if (typed == nullptr) return false;
  QSignalBlocker block(typed);
  set(typed);
  return true;
}

}  // namespace

// ---- TLabel ----

TLabel::TLabel(TComponent* owner) : TControl(owner, new QLabel) {
  auto* label = static_cast<QLabel*>(Widget());
  label->setTextFormat(Qt::PlainText);
  AcceptMouseClicks();
}

void TLabel::ApplyText() {
  auto* label = static_cast<QLabel*>(Widget());
  if (label == nullptr) return;
  label->setText(ToQ(Text()));
  label->setAccessibleName(ToQ(Text()));
  if (focusControl_ != nullptr) focusControl_->SetAccessibleName(Text());
  Refit();
}

void TLabel::FitBounds(int& left, int& width, int& height) {
  auto* label = static_cast<QLabel*>(Widget());
  boxLeft_ = left;
  boxWidth_ = width;
  if (!autoSize_ || wordWrap_ || label == nullptr) return;
  int fitted = label->sizeHint().width();
  if (alignment_ == taRightJustify) left += width - fitted;
  else if (alignment_ == taCenter) left += (width - fitted) / 2;
  width = fitted;
  height = std::max(height, label->sizeHint().height());
}

void TLabel::Refit() {
  if (autoSize_ && !wordWrap_ && Widget() != nullptr) SetBounds(boxLeft_, Top(), boxWidth_, Height());
}

void TLabel::SetAlignment(TAlignment alignment) {
  auto* label = static_cast<QLabel*>(Widget());
  if (label == nullptr) return;
  Qt::Alignment horizontal = alignment == taRightJustify ? Qt::AlignRight
                             : alignment == taCenter     ? Qt::AlignHCenter
                                                         : Qt::AlignLeft;
  label->setAlignment(horizontal | Qt::AlignVCenter);
  alignment_ = alignment;
  Refit();
}

void TLabel::SetWordWrap(bool wrap) {
  wordWrap_ = wrap;
  if (auto* label = static_cast<QLabel*>(Widget())) label->setWordWrap(wrap);
}

void TLabel::SetAutoSize(bool autoSize) { autoSize_ = autoSize; }

void TLabel::SetFont(const TFont& font) {
  TControl::SetFont(font);
  Refit();
}

void TLabel::SetFocusControl(TWinControl* control) {
  focusControl_ = control;
  if (control != nullptr) {
    control->SetAccessibleName(Text());
    if (auto* label = static_cast<QLabel*>(Widget())) label->setBuddy(control->Widget());
  }
}

// ---- TEdit ----

TEdit::TEdit(TComponent* owner) : TWinControl(owner, new QLineEdit) {
  auto* edit = static_cast<QLineEdit*>(Widget());
  // The VCL's edit box takes any length; Qt's would silently drop all past 32767 characters.
  edit->setMaxLength(std::numeric_limits<int>::max());
  QObject::connect(edit, &QLineEdit::textEdited, [this] {
    modified_ = true;
    DispatchEvent([this] {
      if (OnChange) OnChange(this);
    });
  });
}

UnicodeString TEdit::Text() const {
  auto* edit = static_cast<QLineEdit*>(Widget());
  return edit ? FromQ(edit->text()) : UnicodeString();
}

void TEdit::SetText(const UnicodeString& text) {
  if (!ReplaceQuietly<QLineEdit>(Widget(), [&](QLineEdit* edit) { edit->setText(ToQ(text)); })) {
    return;
  }
  modified_ = false;
  if (OnChange) OnChange(this);
}

void TEdit::UserTypes(const UnicodeString& text) {
  if (!ReplaceQuietly<QLineEdit>(Widget(), [&](QLineEdit* edit) { edit->setText(ToQ(text)); })) {
    return;
  }
  modified_ = true;
  DispatchEvent([this] {
    if (OnChange) OnChange(this);
  });
}

void TEdit::SetNumbersOnly(bool numbersOnly) {
  auto* edit = static_cast<QLineEdit*>(Widget());
  if (edit == nullptr) return;
  if (numbersOnly) {
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  } else {
    edit->setValidator(nullptr);
  }
}

void TEdit::SetTextHint(const UnicodeString& hint) {
  textHint_ = hint;
  if (auto* edit = static_cast<QLineEdit*>(Widget())) edit->setPlaceholderText(ToQ(hint));
}

// ---- TMemo ----

TMemo::TMemo(TComponent* owner) : TWinControl(owner, new QPlainTextEdit) {
  auto* memo = static_cast<QPlainTextEdit*>(Widget());
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QObject::connect(memo, &QPlainTextEdit::textChanged, [this] {
    DispatchEvent([this] {
      if (OnChange) OnChange(this);
    });
  });
}

UnicodeString TMemo::Text() const {
  auto* memo = static_cast<QPlainTextEdit*>(Widget());
  return memo ? ToCrLf(memo->toPlainText()) : UnicodeString();
}

void TMemo::SetText(const UnicodeString& text) {
  if (!ReplaceQuietly<QPlainTextEdit>(
          Widget(), [&](QPlainTextEdit* memo) { memo->setPlainText(FromCrLf(text)); })) {
    return;
  }
  if (OnChange) OnChange(this);
}

void TMemo::UserTypes(const UnicodeString& text) {
  if (!ReplaceQuietly<QPlainTextEdit>(
          Widget(), [&](QPlainTextEdit* memo) { memo->setPlainText(FromCrLf(text)); })) {
    return;
  }
  DispatchEvent([this] {
    if (OnChange) OnChange(this);
  });
}

void TMemo::SetReadOnly(bool readOnly) {
  if (auto* memo = static_cast<QPlainTextEdit*>(Widget())) memo->setReadOnly(readOnly);
}

bool TMemo::ReadOnly() const {
  auto* memo = static_cast<QPlainTextEdit*>(Widget());
  return memo != nullptr && memo->isReadOnly();
}

void TMemo::SetVerticalScrollBar(bool on) {
  if (auto* memo = static_cast<QPlainTextEdit*>(Widget())) {
    memo->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
  }
}

// ---- TButton ----

TButton::TButton(TComponent* owner) : TWinControl(owner, new QPushButton) {
  auto* button = static_cast<QPushButton*>(Widget());
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, [this] { Click(); });
}

void TButton::ApplyText() {
  auto* button = static_cast<QPushButton*>(Widget());
  if (button == nullptr) return;
  button->setText(ToQ(Text()));
  button->setAccessibleName(ToQ(Text()));
}

void TButton::SetDefault(bool isDefault) {
  if (auto* button = static_cast<QPushButton*>(Widget())) button->setDefault(isDefault);
  if (TCustomForm* form = OwningForm(this)) form->SetDefaultButton(isDefault ? this : nullptr);
}

void TButton::Click() {
  if (modalResult_ != mrNone) {
    if (TCustomForm* form = OwningForm(this)) form->SetModalResult(modalResult_);
  }
  TControl::Click();
}

// ---- TComboBox ----

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner, new QComboBox) {
  auto* combo = static_cast<QComboBox*>(Widget());
  combo->setEditable(false);
  QObject::connect(combo, qOverload<int>(&QComboBox::activated), [this](int) {
    DispatchEvent([this] {
      if (OnChange) OnChange(this);
    });
  });
}

void TComboBox::AddItem(const UnicodeString& item) {
  items_.push_back(item);
  auto* combo = static_cast<QComboBox*>(Widget());
  QSignalBlocker block(combo);
  int keep = combo->currentIndex();
  combo->addItem(ToQ(item));
  combo->setCurrentIndex(keep);
}

int TComboBox::ItemIndex() const {
  auto* combo = static_cast<QComboBox*>(Widget());
  return combo ? combo->currentIndex() : -1;
}

void TComboBox::SetItemIndex(int index) {
  auto* combo = static_cast<QComboBox*>(Widget());
  if (combo == nullptr) return;
  QSignalBlocker block(combo);
  combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

UnicodeString TComboBox::Text() const {
  int index = ItemIndex();
  return index >= 0 ? items_[static_cast<std::size_t>(index)] : UnicodeString();
}

void TComboBox::UserSelects(int index) {
  SetItemIndex(index);
  DispatchEvent([this] {
    if (OnChange) OnChange(this);
  });
}

// ---- TGroupBox ----

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner, new QGroupBox) {}

QWidget* TGroupBox::ClientWidget() const { return Widget(); }

void TGroupBox::ApplyText() {
  if (auto* group = static_cast<QGroupBox*>(Widget())) group->setTitle(ToQ(Text()));
}
