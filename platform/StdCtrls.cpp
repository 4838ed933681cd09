// TLabel, TEdit, TMemo, TButton, TComboBox and TGroupBox over Qt's label, line edit, plain text
// edit, push button, combo box and group box.
#include "platform/StdCtrls.h"

#include <algorithm>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <limits>

#include "platform/Forms.h"
#include "Internal.h"
#include "QtBridge.h"

namespace {

// Qt's text document takes the paragraph separator and its two frame marks as line breaks
// wherever they come from; the memo holds them as characters. In the document each stands as
// a replacement character whose format keeps the character it stands for.
constexpr int kHeldCharacter = QTextFormat::UserProperty + 1;
constexpr char16_t kStandIn = 0xFFFD;

bool BreaksQtLines(QChar c) {
  return c.unicode() == 0x2029 || c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1;
}

bool IsLineBreak(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// Inserts a text at the cursor as the memo holds it: CR LF, a lone CR or a lone LF starts a new
// line; every other character stays itself.
void InsertHeld(QTextCursor& cursor, const QString& text) {
  const QTextCharFormat plain;
  qsizetype run = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !IsLineBreak(text[i]) && !BreaksQtLines(text[i])) continue;
    if (i > run) cursor.insertText(text.mid(run, i - run), plain);
    if (i == text.size()) break;
    if (IsLineBreak(text[i])) {
      if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
      cursor.insertBlock();
    } else {
      QTextCharFormat held;
      held.setProperty(kHeldCharacter, static_cast<int>(text[i].unicode()));
      cursor.insertText(QString(QChar(kStandIn)), held);
    }
    run = i + 1;
  }
}

// The characters between two positions of the document as the memo holds them, its lines
// joined by lineBreak.
QString HeldText(const QTextDocument& document, int from, int to, const QString& lineBreak) {
  QString out;
  for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to;
       block = block.next()) {
    if (block.position() > from) out += lineBreak;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const int start = std::max(fragment.position(), from);
      const int end = std::min(fragment.position() + fragment.length(), to);
      if (start >= end) continue;
      QString text = fragment.text().mid(start - fragment.position(), end - start);
      const QVariant held = fragment.charFormat().property(kHeldCharacter);
      if (held.isValid()) text.replace(QChar(kStandIn), QChar(static_cast<char16_t>(held.toInt())));
      out += text;
    }
  }
  return out;
}

// The memo's editor: typed, pasted and dropped texts keep every character.
class MemoWidget : public QPlainTextEdit {
 public:
  UnicodeString Held() const {
    const QTextDocument& doc = *document();
    return FromQ(HeldText(doc, 0, doc.characterCount() - 1, QStringLiteral("\r\n")));
  }
  void Hold(const UnicodeString& text) {
    QString qtext = ToQ(text);
    if (std::none_of(qtext.begin(), qtext.end(), BreaksQtLines)) {
      setPlainText(qtext.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
      return;
    }
    setPlainText(QString());
    const bool undo = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);  // a text set from code is not the person's to undo
    QTextCursor cursor(document());
    InsertHeld(cursor, qtext);
    document()->setUndoRedoEnabled(undo);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const QString typed = event->text();
    if (!isReadOnly() && std::any_of(typed.begin(), typed.end(), BreaksQtLines)) {
      QTextCursor cursor = textCursor();
      cursor.beginEditBlock();
      cursor.removeSelectedText();
      InsertHeld(cursor, typed);
      cursor.endEditBlock();
      setTextCursor(cursor);
      return;
    }
    // What is typed next to a stand-in does not take its format.
    if (!textCursor().hasSelection()) setCurrentCharFormat(QTextCharFormat());
    QPlainTextEdit::keyPressEvent(event);
  }
  // The memo takes text alone, as the toolkit's memo pastes only text: a clipboard holding none
  // (empty, or the program's own picture) pastes nothing. Qt 6.4's own insertion crashes on a
  // clipboard with no formats at all.
  bool canInsertFromMimeData(const QMimeData* source) const override {
    return !isReadOnly() && source != nullptr && source->hasText();
  }
  void insertFromMimeData(const QMimeData* source) override {
    if (!canInsertFromMimeData(source)) return;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    InsertHeld(cursor, source->text());
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
  }
  QMimeData* createMimeDataFromSelection() const override {
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(HeldText(*document(), cursor.selectionStart(), cursor.selectionEnd(),
                           QStringLiteral("\n")));
    return data;
  }
};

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
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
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
  boxHeight_ = height;
  if (!autoSize_ || label == nullptr) return;
  if (wordWrap_) {
    height = label->heightForWidth(std::max(width, 1));
    return;
  }
  int fitted = label->sizeHint().width();
  if (alignment_ == taRightJustify) left += width - fitted;
  else if (alignment_ == taCenter) left += (width - fitted) / 2;
  width = fitted;
  height = std::max(height, label->sizeHint().height());
}

// Fits the label again to the bounds it was given, after a change of what decides its size.
void TLabel::Refit() {
  if (Widget() != nullptr) SetBounds(boxLeft_, Top(), boxWidth_, boxHeight_);
}

void TLabel::SetAlignment(TAlignment alignment) {
  auto* label = static_cast<QLabel*>(Widget());
  if (label == nullptr) return;
  Qt::Alignment horizontal = alignment == taRightJustify ? Qt::AlignRight
                             : alignment == taCenter     ? Qt::AlignHCenter
                                                         : Qt::AlignLeft;
  label->setAlignment(horizontal | Qt::AlignTop);
  alignment_ = alignment;
  Refit();
}

void TLabel::SetWordWrap(bool wrap) {
  wordWrap_ = wrap;
  if (auto* label = static_cast<QLabel*>(Widget())) label->setWordWrap(wrap);
  Refit();
}

void TLabel::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  Refit();
}

void TLabel::SetFont(const TFont& font) {
  TControl::SetFont(font);
  Refit();
}

void TLabel::SetFocusControl(TWinControl* control) {
  focusControl_ = control;
  if (control != nullptr) {
    control->SetAccessibleName(Text());
    if (auto* label = static_cast<QLabel*>(Widget())) label->setBuddy(WidgetOf(control));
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

TMemo::TMemo(TComponent* owner) : TWinControl(owner, new MemoWidget) {
  auto* memo = static_cast<MemoWidget*>(Widget());
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // The VCL's memo does not take tabs: Tab moves the focus on.
  memo->setTabChangesFocus(true);
  QObject::connect(memo, &QPlainTextEdit::textChanged, [this] {
    DispatchEvent([this] {
      if (OnChange) OnChange(this);
    });
  });
}

UnicodeString TMemo::Text() const {
  auto* memo = static_cast<MemoWidget*>(Widget());
  return memo ? memo->Held() : UnicodeString();
}

void TMemo::SetText(const UnicodeString& text) {
  if (!ReplaceQuietly<MemoWidget>(Widget(), [&](MemoWidget* memo) { memo->Hold(text); })) return;
  if (OnChange) OnChange(this);
}

void TMemo::UserTypes(const UnicodeString& text) {
  if (!ReplaceQuietly<MemoWidget>(Widget(), [&](MemoWidget* memo) { memo->Hold(text); })) return;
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

namespace {

// A push button that leaves Return and Enter to its form's window, which applies the VCL's
// rule of which button they click (Qt's own rule would click it only when autoDefault or
// default is set).
class ButtonWidget : public QPushButton {
 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      event->ignore();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

}  // namespace

TButton::TButton(TComponent* owner) : TWinControl(owner, new ButtonWidget) {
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
  TCustomForm* form = OwningForm(this);
  if (form == nullptr) {
    if (auto* button = static_cast<QPushButton*>(Widget())) button->setDefault(isDefault);
    return;
  }
  // The form marks the button Enter would click; a button that is not the default leaves the
  // form's default as it is.
  if (isDefault) LayerAccess::SetDefaultButton(*form, this);
  else if (form->DefaultButton() == this) LayerAccess::SetDefaultButton(*form, nullptr);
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
