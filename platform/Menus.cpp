#include "platform/Menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "platform/Controls.h"
#include "platform/QtBridge.h"

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), action_(new QAction) {
  QObject::connect(action_, &QAction::triggered, [this] { Click(); });
}

TMenuItem::~TMenuItem() {
  delete submenu_;
  action_->disconnect();
  delete action_;
}

void TMenuItem::SetName(const std::string& name) {
  TComponent::SetName(name);
  action_->setObjectName(QString::fromStdString(name));
  if (submenu_ != nullptr) submenu_->setObjectName(QString::fromStdString(name));
}

void TMenuItem::SetCaption(const UnicodeString& caption) {
  caption_ = caption;
  action_->setSeparator(IsLine());
  action_->setText(IsLine() ? QString() : ToQ(caption));
  if (submenu_ != nullptr) submenu_->setTitle(ToQ(caption));
}

QMenu* TMenuItem::Submenu() {
  if (submenu_ == nullptr) {
    submenu_ = new QMenu(ToQ(caption_));
    submenu_->setObjectName(QString::fromStdString(Name()));
  }
  return submenu_;
}

void TMenuItem::Add(TMenuItem* item) {
  items_.push_back(item);
  item->parent_ = this;
  Submenu()->addAction(item->Action());
}

void TMenuItem::Click() {
  DispatchEvent([this] {
    if (OnClick) OnClick(this);
  });
}

TMainMenu::TMainMenu(TComponent* owner) : TComponent(owner), bar_(new QMenuBar) {}

TMainMenu::~TMainMenu() {
  // The items (and their menus) go first, being owned later; the bar follows.
  delete bar_;
}

void TMainMenu::Add(TMenuItem* item) {
  items_.push_back(item);
  bar_->addMenu(item->Submenu());
}

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), menu_(new QMenu) {}

TPopupMenu::~TPopupMenu() { delete menu_; }

void TPopupMenu::Add(TMenuItem* item) {
  items_.push_back(item);
  menu_->addAction(item->Action());
}
