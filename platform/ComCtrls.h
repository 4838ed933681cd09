// TPageControl with TTabSheet, and TStatusBar in simple mode.
//
// Behaviours reproduced from the VCL:
// - setting ActivePageIndex from code fires no OnChange; the user's choice of a tab does;
// - an ActivePageIndex outside the pages leaves no page active (ActivePageIndex reads -1);
// - every page has the page area's size, also the pages never shown (Qt sizes only the page
//   it shows), so the controls anchored on a page keep their designed distances;
// - a status bar's SimpleText that starts with a tab is shown centred; assistive technology
//   sees a status bar whose name is that text.
#pragma once

#include <vector>

#include "platform/Controls.h"

class TPageControl;

class TTabSheet : public TWinControl {
 public:
  explicit TTabSheet(TComponent* owner);
  // A sheet belongs to the page control given as its parent.
  void SetParent(TWinControl* parent) override;
  TPageControl* PageControl() const { return pageControl_; }

 protected:
  void ApplyText() override;

 private:
  friend class TPageControl;  // it sizes its pages
  TPageControl* pageControl_ = nullptr;
};

class TPageControl : public TWinControl {
 public:
  explicit TPageControl(TComponent* owner);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet* Pages(int index) const { return pages_[index]; }
  int ActivePageIndex() const { return activeIndex_; }
  void SetActivePageIndex(int index);
  void SetHotTrack(bool) {}

  TNotifyEvent OnChange;
  // What a person's click on a tab does: shows the page and fires OnChange.
  void UserSelectsPage(int index);

 protected:
  QWidget* ClientWidget() const override;
  void LayOutChildren(int clientWidth, int clientHeight) override;

 private:
  friend class TTabSheet;  // a sheet joins its page control and renames its tab
  void AddPage(TTabSheet* sheet);
  void RenamePage(TTabSheet* sheet);
  void LayOutPages();
  std::vector<TTabSheet*> pages_;
  int activeIndex_ = -1;
};

class TStatusBar : public TWinControl {
 public:
  explicit TStatusBar(TComponent* owner);
  void SetSimplePanel(bool simple) { simplePanel_ = simple; }
  bool SimplePanel() const { return simplePanel_; }
  const UnicodeString& SimpleText() const { return simpleText_; }
  void SetSimpleText(const UnicodeString& text);

 private:
  bool simplePanel_ = false;
  UnicodeString simpleText_;
  class QLabel* line_;
};
