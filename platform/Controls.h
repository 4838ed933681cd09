// TControl and TWinControl: position and size, Align and Anchors, Visible, Text/Caption,
// Color, Font, Cursor, Hint, PopupMenu, OnClick, the ordered list of children (ControlCount,
// Controls) and the window handle that owns message boxes.
//
// Behaviours reproduced from the VCL:
// - a control's Width and Height are its outer size; Align and Anchors are kept when the
//   parent is resized (the form's layout is absolute, as designed): an anchored control keeps
//   the distances its bounds set from code had to its parent's edges, whatever sizes the parent
//   goes through before it is first shown (a shrink below zero width is undone by growing back);
// - Tab walks the form's controls as the VCL does: each container's controls in their tab order
//   (the order they joined it, unless SetTabOrder moves one), a container before what it holds,
//   skipping what cannot take the focus or cannot be seen;
// - every event handler runs through one dispatch that hands any exception to the
//   application's standard exception handling, so nothing unwinds through the toolkit.
//
// Differences from the VCL:
// - a property is a pair of calls (Width() and SetWidth());
// - the user's actions (Click, typing, choosing) are public operations, so a scripted answerer
//   drives a form exactly as a person does;
// - SetAccessibleName names a control for assistive technology; ControlAs stands for the cast
//   of a control to another kind.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/Types.h"

class QWidget;
class TWinControl;
class TPopupMenu;

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4 };

struct TFont {
  UnicodeString Name = u"Segoe UI";
  int Height = -12;  // negative: the character height in pixels at 96 dpi
  TColor Color = clBlack;
  int Style = 0;     // TFontStyle bits
};

class TControl : public TComponent {
 public:
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);

  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int value);
  void SetTop(int value);
  virtual void SetWidth(int value);
  virtual void SetHeight(int value);
  void SetBounds(int left, int top, int width, int height);

  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors anchors);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const;
  void SetEnabled(bool enabled);

  // Caption and Text are one property, as in the VCL.
  virtual UnicodeString Text() const { return text_; }
  virtual void SetText(const UnicodeString& text);
  UnicodeString Caption() const { return Text(); }
  void SetCaption(const UnicodeString& caption) { SetText(caption); }

  TColor Color() const { return color_; }
  virtual void SetColor(TColor color);
  const TFont& Font() const { return font_; }
  virtual void SetFont(const TFont& font);
  void SetCursor(TCursor cursor);
  void SetHint(const UnicodeString& hint);
  void SetAccessibleName(const UnicodeString& name);
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* menu);

  // Asks for a repaint.
  void Invalidate();

  TNotifyEvent OnClick;
  // What a person's click does: runs OnClick through the dispatch.
  virtual void Click();

  void SetName(const std::string& name) override;

 protected:
  TControl(TComponent* owner, QWidget* widget);
  // The widget that shows the control; null once the toolkit has destroyed it.
  QWidget* Widget() const { return widget_; }
  // The layer changed the widget's geometry itself; a container lays out its children again
  // (a hidden widget gets no resize event from the toolkit).
  virtual void BoundsChanged() {}
  virtual void ApplyText() {}
  void ApplyFont();
  // Lets a control fit its bounds to its content (an auto-sized label) before they are set.
  virtual void FitBounds(int& /*left*/, int& /*width*/, int& /*height*/) {}
  // Joins the parent's list of children without moving the widget (a page of a tab control).
  void LinkParent(TWinControl* parent);
  // Clicks with the mouse run Click() (panels, labels, images).
  void AcceptMouseClicks();

 private:
  friend class TWinControl;
  // Another control's widget, for the layer's own sources (platform/Internal.h).
  friend QWidget* WidgetOf(const TControl* control);
  // The parent's client area now has this size: an anchored control follows it.
  void FollowParent(int parentWidth, int parentHeight);
  void WidgetDestroyed() { widget_ = nullptr; }
  void LinkParentCleared() { parent_ = nullptr; }
  QWidget* widget_;
  TWinControl* parent_ = nullptr;
  TAlign align_ = alNone;
  TAnchors anchors_ = akLeft | akTop;
  bool visible_ = true;
  UnicodeString text_;
  TColor color_ = clBtnFace;
  bool colorSet_ = false;
  TFont font_;
  TPopupMenu* popupMenu_ = nullptr;
  // The bounds last set from code and the parent's client size at that moment: the anchors
  // keep the distances between the two.
  void RememberDesign();
  bool hasDesign_ = false;
  int designLeft_ = 0, designTop_ = 0, designWidth_ = 0, designHeight_ = 0;
  int designParentWidth_ = 0, designParentHeight_ = 0;
};

class TWinControl : public TControl {
 public:
  ~TWinControl() override;

  int ControlCount() const { return static_cast<int>(children_.size()); }
  TControl* Controls(int index) const { return children_[index]; }
  TControl* GetControl(int index) const { return children_[index]; }

  // The window handle: owner of message boxes.
  HWND Handle() { return this; }

  int ClientWidth() const;
  int ClientHeight() const;

  virtual void SetFocus();
  bool Focused() const;
  // Moves the control to this place (from 0) in its parent's tab order.
  void SetTabOrder(int order);

 protected:
  TWinControl(TComponent* owner, QWidget* widget);
  // The widget where the children's widgets live.
  virtual QWidget* ClientWidget() const;
  // A child moved or changed size (a scroll box updates its range).
  virtual void ChildGeometryChanged() {}
  void BoundsChanged() override { ClientResized(); }
  // The widgets that Tab visits in this control and below it, in order.
  void CollectTabStops(std::vector<QWidget*>& stops) const;
  // Places the children in the client area: anchored ones first, then the aligned ones.
  virtual void LayOutChildren(int clientWidth, int clientHeight);

 private:
  friend class TControl;
  friend class ResizeWatcher;
  void AddChild(TControl* child);
  void RemoveChild(TControl* child);
  // Re-does the Align layout of the children.
  void Realign();
  // The client area may have changed size: the children follow it once per new size.
  void ClientResized();
  std::vector<TControl*> children_;
  std::vector<TWinControl*> tabOrder_;
  int lastClientWidth_ = -1;
  int lastClientHeight_ = -1;
};

// The cast of the VCL's dynamic_cast on a control: null for another kind.
template <typename T>
T* ControlAs(TObject* object) {
  return dynamic_cast<T*>(object);
}

// Runs an event handler; an exception that leaves it goes to the application's standard
// exception handling (the exception box) and the program goes on.
void DispatchEvent(const std::function<void()>& handler);
