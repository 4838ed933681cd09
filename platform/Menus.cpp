// TMenuItem, TMainMenu and TPopupMenu over Qt's actions, menu bar and menus, with the
// automatic access keys.
#include "platform/Menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "platform/Controls.h"
#include "Internal.h"
#include "QtBridge.h"

namespace {

// The caption as the menu shows it, with an access key before the character at keyIndex (none
// when it is negative); an ampersand of the caption is shown as itself.
QString ShownCaption(const QString& caption, qsizetype keyIndex) {
  QString shown;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (i == keyIndex) shown += QLatin1Char('&');
    shown += caption[i];
    if (caption[i] == QLatin1Char('&')) shown += QLatin1Char('&');
  }
  return shown;
}

// Gives the items of one menu their access keys, in order.
void AssignAccessKeys(const std::vector<TMenuItem*>& items) {
  QString taken;
  for (TMenuItem* item : items) {
    const QString caption = ToQ(item->Caption());
    qsizetype key = -1;
    for (qsizetype i = 0; i < caption.size() && !item->IsLine(); ++i) {
      const QChar c = caption[i].toUpper();
      if (caption[i].isLetterOrNumber() && !taken.contains(c)) {
        key = i;
        taken += c;
        break;
      }
    }
    LayerAccess::ShowText(*item, ShownCaption(caption, key));
  }
}

}  // namespace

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
  if (siblings_ != nullptr) AssignAccessKeys(*siblings_);
  else ShowText(ShownCaption(ToQ(caption), -1));
}

void TMenuItem::ShowText(const QString& shown) {
  action_->setText(IsLine() ? QString() : shown);
  if (submenu_ != nullptr) submenu_->setTitle(shown);
}

void TMenuItem::JoinMenu(const std::vector<TMenuItem*>* siblings) {
  siblings_ = siblings;
  AssignAccessKeys(*siblings);
}

QMenu* TMenuItem::Submenu() {
  if (submenu_ == nullptr) {
    submenu_ = new QMenu(action_->text());
    submenu_->setObjectName(QString::fromStdString(Name()));
  }
  return submenu_;
}

void TMenuItem::Add(TMenuItem* item) {
  items_.push_back(item);
  item->parent_ = this;
  Submenu()->addAction(item->Action());
  item->JoinMenu(&items_);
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
  item->JoinMenu(&items_);
}

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), menu_(new QMenu) {}

TPopupMenu::~TPopupMenu() { delete menu_; }

void TPopupMenu::Add(TMenuItem* item) {
  items_.push_back(item);
  menu_->addAction(item->Action());
  item->JoinMenu(&items_);
}
