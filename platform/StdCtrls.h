// TLabel, TEdit, TMemo, TButton, TComboBox and TGroupBox.
//
// Behaviours reproduced from the VCL (Qt differs on each):
// - TEdit::OnChange fires on every change of its text, also from code; Modified is set by the
//   user's typing only, and setting the text from code clears it; it has no length limit;
// - TMemo::Text gives the lines joined by CR LF and every other character exactly as held (Qt's
//   document would give a no-break space as a blank, and a paragraph separator as a new line);
//   Tab moves the focus on instead of typing a tab;
// - setting TComboBox::ItemIndex from code fires no OnChange; the user's choice does;
// - a TButton with a ModalResult stores it in its form before its OnClick runs.
#pragma once

#include <vector>

#include "platform/Controls.h"

class TWinControl;

// An auto-sized label (the default) is as wide as its caption; a right-aligned one keeps its
// right edge, as on the original platform. A word-wrapped auto-sized label keeps its width and
// takes the height of its wrapped lines; a label without AutoSize keeps its bounds, and wraps
// inside them when WordWrap is set. The text stands at the top of the label.
class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* owner);
  void SetAlignment(TAlignment alignment);
  void SetWordWrap(bool wrap);
  void SetAutoSize(bool autoSize);
  // The control the label names: its caption becomes that control's accessible name.
  void SetFocusControl(TWinControl* control);
  void SetFont(const TFont& font) override;

 protected:
  void ApplyText() override;
  void FitBounds(int& left, int& width, int& height) override;

 private:
  void Refit();
  TWinControl* focusControl_ = nullptr;
  bool autoSize_ = true;
  bool wordWrap_ = false;
  int boxLeft_ = 0;   // the bounds it was given; the fitted label stands in them
  int boxWidth_ = 0;
  int boxHeight_ = 0;
  TAlignment alignment_ = taLeftJustify;
};

class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* owner);
  UnicodeString Text() const override;
  void SetText(const UnicodeString& text) override;  // clears Modified, fires OnChange
  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }
  void SetNumbersOnly(bool numbersOnly);
  void SetTextHint(const UnicodeString& hint);
  UnicodeString TextHint() const { return textHint_; }
  void Clear() { SetText(u""); }

  TNotifyEvent OnChange;
  // What a person's typing does: the new text, Modified set, OnChange fired.
  void UserTypes(const UnicodeString& text);

 private:
  bool modified_ = false;
  UnicodeString textHint_;
};

class TMemo : public TWinControl {
 public:
  explicit TMemo(TComponent* owner);
  // The lines joined by CR LF.
  UnicodeString Text() const override;
  void SetText(const UnicodeString& text) override;
  void Clear() { SetText(u""); }
  void SetReadOnly(bool readOnly);
  bool ReadOnly() const;
  void SetVerticalScrollBar(bool on);

  TNotifyEvent OnChange;
  void UserTypes(const UnicodeString& text);
};

class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* owner);
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult result) { modalResult_ = result; }
  void SetDefault(bool isDefault);
  void SetCancel(bool isCancel) { cancel_ = isCancel; }
  // Stores ModalResult in the form, then runs OnClick.
  void Click() override;

 protected:
  void ApplyText() override;

 private:
  TModalResult modalResult_ = mrNone;
  bool cancel_ = false;
};

class TComboBox : public TWinControl {
 public:
  explicit TComboBox(TComponent* owner);
  void AddItem(const UnicodeString& item);
  int ItemCount() const { return static_cast<int>(items_.size()); }
  const UnicodeString& Item(int index) const { return items_[index]; }
  int ItemIndex() const;
  // From code: no OnChange. An index outside the items selects nothing (-1).
  void SetItemIndex(int index);
  UnicodeString Text() const override;

  TNotifyEvent OnChange;
  // What a person's choice does: selects the item and fires OnChange.
  void UserSelects(int index);

 private:
  std::vector<UnicodeString> items_;
};

class TGroupBox : public TWinControl {
 public:
  explicit TGroupBox(TComponent* owner);

 protected:
  QWidget* ClientWidget() const override;
  void ApplyText() override;
};
