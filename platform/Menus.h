// TMainMenu, TPopupMenu and TMenuItem. A caption of "-" is a separator.
//
// As the VCL's menus with their automatic hot keys: each item of a menu gets the first letter
// (or digit) of its caption that no item before it in that menu has taken as its access key,
// case aside; Caption stays the caption as given.
#pragma once

#include <vector>

#include "platform/Classes.h"
#include "platform/Types.h"

class QAction;
class QMenu;
class QMenuBar;
class QString;

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;
  const UnicodeString& Caption() const { return caption_; }
  void SetCaption(const UnicodeString& caption);
  const UnicodeString& Hint() const { return hint_; }
  void SetHint(const UnicodeString& hint) { hint_ = hint; }
  void Add(TMenuItem* item);
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const { return items_[index]; }
  TMenuItem* Parent() const { return parent_; }
  bool IsLine() const { return caption_ == u"-"; }

  TNotifyEvent OnClick;
  // What a person's choice of the item does: runs OnClick through the dispatch.
  void Click();

  void SetName(const std::string& name) override;

 private:
  friend class LayerAccess;
  friend class TMainMenu;
  friend class TPopupMenu;
  QAction* Action() const { return action_; }
  // Joins a menu's list of items (it then gets its access key among them).
  void JoinMenu(const std::vector<TMenuItem*>* siblings);
  // Shows the item with this text (its caption marked with its access key).
  void ShowText(const QString& shown);
  QMenu* Submenu();
  UnicodeString caption_;
  UnicodeString hint_;
  std::vector<TMenuItem*> items_;
  TMenuItem* parent_ = nullptr;
  const std::vector<TMenuItem*>* siblings_ = nullptr;
  QAction* action_ = nullptr;
  QMenu* submenu_ = nullptr;
};

class TMainMenu : public TComponent {
 public:
  explicit TMainMenu(TComponent* owner);
  ~TMainMenu() override;
  void Add(TMenuItem* item);
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const { return items_[index]; }

 private:
  friend class LayerAccess;
  // The bar that a form shows.
  QMenuBar* Bar() const { return bar_; }
  std::vector<TMenuItem*> items_;
  QMenuBar* bar_;
};

class TPopupMenu : public TComponent {
 public:
  explicit TPopupMenu(TComponent* owner);
  ~TPopupMenu() override;
  void Add(TMenuItem* item);
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const { return items_[index]; }

 private:
  friend class LayerAccess;
  QMenu* Menu() const { return menu_; }
  std::vector<TMenuItem*> items_;
  QMenu* menu_;
};
