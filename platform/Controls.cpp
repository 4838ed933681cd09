// TControl and TWinControl over QWidget: bounds, Align and Anchors, text, colour, font and
// cursor, the event dispatch, and the Tab walk over a form's controls.
#include "platform/Controls.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

#include "platform/Forms.h"
#include "Internal.h"
#include "platform/Menus.h"
#include "QtBridge.h"

namespace {

// Any other cursor falls back to the arrow.
Qt::CursorShape ToQtCursor(TCursor cursor) {
  switch (cursor) {
    case crHandPoint: return Qt::PointingHandCursor;
    case crHourGlass: return Qt::WaitCursor;
    default: return Qt::ArrowCursor;
  }
}

// Turns the widget's mouse clicks and context-menu requests into the control's events.
class ControlEvents : public QObject {
 public:
  // Parented to the widget, the filter is deleted together with it.
  ControlEvents(TControl* control, QWidget* widget) : QObject(widget), control_(control) {
    widget->installEventFilter(this);
  }
  // Off until AcceptMouseClicks turns it on, so a control reports no clicks by default.
  bool clicks = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // A left-button release counts as a click whether or not the press began on this widget.
    if (clicks && event->type() == QEvent::MouseButtonRelease) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) control_->Click();
    } else if (event->type() == QEvent::ContextMenu && control_->PopupMenu() != nullptr) {
      auto* menu = static_cast<QContextMenuEvent*>(event);
      // The popup runs modally at the mouse position, and the event is consumed so the widget's
      // own context menu never shows.
      LayerAccess::Menu(*control_->PopupMenu())->exec(menu->globalPos());
      return true;
    }
    return false;
  }

 private:
  TControl* control_;
};

}  // namespace

// Re-lays out a container's children when the toolkit changes its client area's size.
class ResizeWatcher : public QObject {
 public:
  ResizeWatcher(TWinControl* control, QWidget* client) : QObject(client), control_(control) {
    client->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The filter only reports the new size and never consumes the event, so Qt's own resize
    // handling still runs.
    if (event->type() == QEvent::Resize) control_->ClientResized();
    return false;
  }

 private:
  TWinControl* control_;
};

// An exception thrown by a handler goes to the application's HandleException instead of leaving
// through Qt's event loop. Modal runs that are done end afterwards, whether or not the handler
// threw.
void DispatchEvent(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    Application->HandleException();
  }
  EndModalRunsThatAreDone();
}

TCustomForm* OwningForm(TControl* control) {
  // The walk starts at the control itself, so a form passed in returns itself.
  for (TControl* c = control; c != nullptr; c = c->Parent()) {
    if (auto* form = dynamic_cast<TCustomForm*>(c)) return form;
  }
  return nullptr;
}

QWidget* WidgetOf(const TControl* control) { return control->widget_; }

TControl::TControl(TComponent* owner, QWidget* widget) : TComponent(owner), widget_(widget) {
  // The control learns when Qt deletes its widget by another route, such as together with a parent
  // widget.
  QObject::connect(widget_, &QObject::destroyed, [this] { WidgetDestroyed(); });
  new ControlEvents(this, widget_);
}

TControl::~TControl() {
  if (parent_ != nullptr) parent_->RemoveChild(this);
  // Clearing widget_ and silencing the widget first stops its destroyed signal from reaching this
  // half-destroyed control.
  if (widget_ != nullptr) {
    QWidget* widget = widget_;
    widget->disconnect();
    widget->blockSignals(true);
    widget_ = nullptr;
    delete widget;
  }
}

void TControl::AcceptMouseClicks() {
  if (widget_ == nullptr) return;
  for (QObject* child : widget_->children()) {
    // Turns on clicks in the event filter that the constructor installed among the widget's
    // children.
    if (auto* events = dynamic_cast<ControlEvents*>(child)) events->clicks = true;
  }
}

void TControl::SetName(const std::string& name) {
  TComponent::SetName(name);
  if (widget_ != nullptr) widget_->setObjectName(QString::fromStdString(name));
}

void TControl::SetParent(TWinControl* parent) {
  if (parent_ == parent) return;
  if (parent_ != nullptr) parent_->RemoveChild(this);
  parent_ = parent;
  if (parent_ != nullptr) {
    parent_->AddChild(this);
    if (widget_ != nullptr) {
      // In Qt a widget given a new parent is hidden, so its visibility is applied again
      // afterwards.
      widget_->setParent(parent_->ClientWidget());
      widget_->setVisible(visible_);
    }
    parent_->Realign();
  } else if (widget_ != nullptr) {
    widget_->setParent(nullptr);
  }
  // The design rectangle is recorded relative to the new parent's client size, the baseline for
  // anchoring.
  RememberDesign();
}

void TControl::RememberDesign() {
  if (widget_ == nullptr) return;
  hasDesign_ = true;
  const QRect g = widget_->geometry();
  designLeft_ = g.x();
  designTop_ = g.y();
  designWidth_ = g.width();
  designHeight_ = g.height();
  QWidget* client = parent_ != nullptr ? parent_->ClientWidget() : nullptr;
  designParentWidth_ = client != nullptr ? client->width() : 0;
  designParentHeight_ = client != nullptr ? client->height() : 0;
}

// Only the parent's lists learn of the child; the widget is left where it is, for a widget that a
// Qt container places itself.
void TControl::LinkParent(TWinControl* parent) {
  parent_ = parent;
  parent_->AddChild(this);
}

int TControl::Left() const { return widget_ ? widget_->x() : 0; }
int TControl::Top() const { return widget_ ? widget_->y() : 0; }
int TControl::Width() const {
  if (widget_ == nullptr) return 0;
  // A top-level window reports its frame size, title bar and borders included.
  return widget_->isWindow() ? widget_->frameGeometry().width() : widget_->width();
}
int TControl::Height() const {
  if (widget_ == nullptr) return 0;
  return widget_->isWindow() ? widget_->frameGeometry().height() : widget_->height();
}

void TControl::SetLeft(int value) { SetBounds(value, Top(), Width(), Height()); }
void TControl::SetTop(int value) { SetBounds(Left(), value, Width(), Height()); }
void TControl::SetWidth(int value) { SetBounds(Left(), Top(), value, Height()); }
void TControl::SetHeight(int value) { SetBounds(Left(), Top(), Width(), value); }

// Negative sizes become 0. A window is moved and resized separately so the position applies to its
// frame. Recording the design afterwards makes later anchoring measure from these bounds. An
// aligned control then has its parent realign, which may override the size given here.
void TControl::SetBounds(int left, int top, int width, int height) {
  if (widget_ == nullptr) return;
  FitBounds(left, width, height);
  if (widget_->isWindow()) {
    widget_->move(left, top);
    widget_->resize(std::max(width, 0), std::max(height, 0));
  } else {
    widget_->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
  }
  RememberDesign();
  BoundsChanged();
  if (parent_ != nullptr) {
    if (align_ != alNone) parent_->Realign();
    parent_->ChildGeometryChanged();
  }
}

void TControl::SetAlign(TAlign align) {
  align_ = align;
  if (parent_ != nullptr) parent_->Realign();
}

void TControl::SetAnchors(TAnchors anchors) { anchors_ = anchors; }

void TControl::FollowParent(int parentWidth, int parentHeight) {
  if (align_ != alNone || widget_ == nullptr || !hasDesign_) return;
  // Controls aligned, or anchored only left and top, keep their place.
  if (!(anchors_ & (akRight | akBottom))) return;  // held by its left and top edges
  int left = designLeft_, top = designTop_, width = designWidth_, height = designHeight_;
  // Worked example: design parent width 492, left 330, width 150, anchors top and right; a parent
  // 592 wide gives a dw of 100, so left becomes 430. With left and right anchored, the width would
  // become 250 instead.
  const int dw = parentWidth - designParentWidth_;
  const int dh = parentHeight - designParentHeight_;
  if (anchors_ & akRight) {
    if (anchors_ & akLeft) width += dw;
    else left += dw;
  }
  if (anchors_ & akBottom) {
    if (anchors_ & akTop) height += dh;
    else top += dh;
  }
  const QRect g(left, top, std::max(width, 0), std::max(height, 0));
  // An unchanged rectangle skips BoundsChanged.
  if (g == widget_->geometry()) return;
  widget_->setGeometry(g);
  BoundsChanged();
}

void TControl::SetVisible(bool visible) {
  visible_ = visible;
  // A top-level window is not shown or hidden here; only the flag is kept.
  if (widget_ != nullptr && !widget_->isWindow()) widget_->setVisible(visible);
  if (parent_ != nullptr) parent_->ChildGeometryChanged();
}

bool TControl::Enabled() const { return widget_ ? widget_->isEnabled() : false; }
void TControl::SetEnabled(bool enabled) {
  if (widget_ != nullptr) widget_->setEnabled(enabled);
}

void TControl::SetText(const UnicodeString& text) {
  text_ = text;
  ApplyText();
}

void TControl::SetColor(TColor color) {
  color_ = color;
  colorSet_ = true;
  if (widget_ == nullptr) return;
  QPalette palette = widget_->palette();
  palette.setColor(QPalette::Window, ToQColor(color));
  widget_->setPalette(palette);
  // Without auto-fill, Qt does not paint the palette's Window colour behind the widget.
  widget_->setAutoFillBackground(true);
}

void TControl::SetFont(const TFont& font) {
  font_ = font;
  ApplyFont();
}

void TControl::ApplyFont() {
  if (widget_ == nullptr) return;
  QFont qfont(ToQ(font_.Name));
  // A negative height is a pixel size, as in the VCL. A positive one is used as pixels too, at
  // least 1, so a height of 0 gives 1.
  qfont.setPixelSize(font_.Height < 0 ? -font_.Height : std::max(font_.Height, 1));
  qfont.setBold(font_.Style & fsBold);
  qfont.setItalic(font_.Style & fsItalic);
  qfont.setUnderline(font_.Style & fsUnderline);
  widget_->setFont(qfont);
  QPalette palette = widget_->palette();
  // The font colour goes into all three text roles, so labels, edits and buttons all show it.
  palette.setColor(QPalette::WindowText, ToQColor(font_.Color));
  palette.setColor(QPalette::Text, ToQColor(font_.Color));
  palette.setColor(QPalette::ButtonText, ToQColor(font_.Color));
  widget_->setPalette(palette);
}

void TControl::SetCursor(TCursor cursor) {
  if (widget_ != nullptr) widget_->setCursor(ToQtCursor(cursor));
}

void TControl::SetHint(const UnicodeString& hint) {
  if (widget_ != nullptr) widget_->setToolTip(ToQ(hint));
}

void TControl::SetAccessibleName(const UnicodeString& name) {
  if (widget_ != nullptr) widget_->setAccessibleName(ToQ(name));
}

void TControl::SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }

void TControl::Invalidate() {
  if (widget_ != nullptr) widget_->update();
}

void TControl::Click() {
  // Without a handler nothing runs, but modal runs that are done still end.
  DispatchEvent([this] {
    if (OnClick) OnClick(this);
  });
}

TWinControl::TWinControl(TComponent* owner, QWidget* widget) : TControl(owner, widget) {}

TWinControl::~TWinControl() {
  // Runs before the TControl destructor, while this control's child list still exists.
  for (TControl* child : children_) child->LinkParentCleared();
}

QWidget* TWinControl::ClientWidget() const { return Widget(); }

int TWinControl::ClientWidth() const {
  QWidget* client = ClientWidget();
  return client ? client->width() : 0;
}

int TWinControl::ClientHeight() const {
  QWidget* client = ClientWidget();
  return client ? client->height() : 0;
}

void TWinControl::SetFocus() {
  if (Widget() != nullptr) Widget()->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const { return Widget() != nullptr && Widget()->hasFocus(); }

void TWinControl::SetTabOrder(int order) {
  if (Parent() == nullptr) return;
  std::vector<TWinControl*>& list = Parent()->tabOrder_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // The position is clamped into the list: in a list of three others, an order of 10 puts the
  // control last and -2 first.
  list.insert(list.begin() + std::clamp<std::ptrdiff_t>(order, 0, std::ssize(list)), this);
}

void TWinControl::CollectTabStops(std::vector<QWidget*>& stops) const {
  for (const TWinControl* child : tabOrder_) {
    QWidget* w = child->Widget();
    // Hidden and disabled controls are skipped together with everything inside them. A container
    // that takes no Tab focus itself still contributes its children, depth first in tab order.
    if (w == nullptr || !w->isVisibleTo(w->window()) || !w->isEnabled()) continue;
    if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) stops.push_back(w);
    child->CollectTabStops(stops);
  }
}

void TWinControl::AddChild(TControl* child) {
  // One watcher per container, installed when the first child arrives.
  if (children_.empty() && ClientWidget() != nullptr) new ResizeWatcher(this, ClientWidget());
  children_.push_back(child);
  // Only windowed controls can take the focus, so only they join the tab order.
  if (auto* control = dynamic_cast<TWinControl*>(child)) tabOrder_.push_back(control);
}

void TWinControl::ClientResized() {
  QWidget* client = ClientWidget();
  if (client == nullptr) return;
  // Resizes that leave the client size unchanged start no layout.
  if (client->width() == lastClientWidth_ && client->height() == lastClientHeight_) return;
  lastClientWidth_ = client->width();
  lastClientHeight_ = client->height();
  LayOutChildren(lastClientWidth_, lastClientHeight_);
}

void TWinControl::LayOutChildren(int clientWidth, int clientHeight) {
  // Anchored children follow first, then the aligned ones are placed.
  for (TControl* child : children_) child->FollowParent(clientWidth, clientHeight);
  Realign();
}

void TWinControl::RemoveChild(TControl* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
  tabOrder_.erase(std::remove(tabOrder_.begin(), tabOrder_.end(), child), tabOrder_.end());
}

// Each kind takes its strip from what the previous kinds left, in the order top, bottom, left,
// right; alClient children all get the same remainder. Invisible children take no space. Top and
// bottom children keep their heights, left and right ones their widths.
void TWinControl::Realign() {
  QWidget* client = ClientWidget();
  if (client == nullptr) return;
  QRect area(0, 0, client->width(), client->height());
  auto place = [&](TAlign which) {
    for (TControl* child : children_) {
      QWidget* w = child->Widget();
      if (child->Align() != which || w == nullptr || !child->Visible()) continue;
      switch (which) {
        case alTop:
          w->setGeometry(area.left(), area.top(), area.width(), w->height());
          area.setTop(area.top() + w->height());
          break;
        case alBottom:
          // QRect's bottom is inclusive (top + height − 1), hence the +1. With a client area 495
          // high, the bottom is 494 and a 19-pixel status bar lands at y 476.
          w->setGeometry(area.left(), area.bottom() + 1 - w->height(), area.width(), w->height());
          area.setBottom(area.bottom() - w->height());
          break;
        case alLeft:
          w->setGeometry(area.left(), area.top(), w->width(), area.height());
          area.setLeft(area.left() + w->width());
          break;
        case alRight:
          w->setGeometry(area.right() + 1 - w->width(), area.top(), w->width(), area.height());
          area.setRight(area.right() - w->width());
          break;
        case alClient:
          w->setGeometry(area.left(), area.top(), std::max(area.width(), 0),
                         std::max(area.height(), 0));
          break;
        case alNone:
          break;
      }
      child->BoundsChanged();
    }
  };
  place(alTop);
  place(alBottom);
  place(alLeft);
  place(alRight);
  place(alClient);
}
