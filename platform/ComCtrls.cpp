// TTabSheet, TPageControl and TStatusBar over Qt's tab widget and status bar.
#include "platform/ComCtrls.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabWidget>
#include <QWidget>

#include "Internal.h"
#include "QtBridge.h"

namespace {

// A tab widget that tells where its pages go before it is first shown (Qt's own layout waits
// until then), by the same measure it uses itself.
class PageWidget : public QTabWidget {
 public:
  QRect PageStackRect() const {
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this);
  }
};

}  // namespace

// ---- TTabSheet ----

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner, new QWidget) {}

void TTabSheet::SetParent(TWinControl* parent) {
  auto* pageControl = dynamic_cast<TPageControl*>(parent);
  if (pageControl == nullptr || pageControl_ != nullptr) {
    TWinControl::SetParent(parent);
    return;
  }
  pageControl_ = pageControl;
  LinkParent(pageControl);
  pageControl->AddPage(this);
}

void TTabSheet::ApplyText() {
  if (pageControl_ != nullptr) pageControl_->RenamePage(this);
  if (Widget() != nullptr) Widget()->setAccessibleName(ToQ(Text()));
}

// ---- TPageControl ----

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner, new PageWidget) {
  auto* tabs = static_cast<QTabWidget*>(Widget());
  QObject::connect(tabs, &QTabWidget::currentChanged, [this](int index) {
    activeIndex_ = index;
    DispatchEvent([this] {
      if (OnChange) OnChange(this);
    });
  });
}

QWidget* TPageControl::ClientWidget() const { return Widget(); }

void TPageControl::AddPage(TTabSheet* sheet) {
  auto* tabs = static_cast<QTabWidget*>(Widget());
  QSignalBlocker block(tabs);
  pages_.push_back(sheet);
  tabs->addTab(WidgetOf(sheet), ToQ(sheet->Caption()));
  activeIndex_ = tabs->currentIndex();
  LayOutPages();
}

void TPageControl::RenamePage(TTabSheet* sheet) {
  auto* tabs = static_cast<QTabWidget*>(Widget());
  int index = tabs->indexOf(WidgetOf(sheet));
  if (index >= 0) tabs->setTabText(index, ToQ(sheet->Caption()));
  LayOutPages();  // the tabs' height may have changed
}

void TPageControl::LayOutChildren(int, int) { LayOutPages(); }

void TPageControl::LayOutPages() {
  auto* tabs = static_cast<PageWidget*>(Widget());
  if (tabs == nullptr || pages_.empty() || WidgetOf(pages_[0]) == nullptr) return;
  QWidget* stack = WidgetOf(pages_[0])->parentWidget();
  if (stack == nullptr) return;
  stack->setGeometry(tabs->PageStackRect());
  for (TTabSheet* page : pages_) {
    if (WidgetOf(page) == nullptr) continue;
    WidgetOf(page)->setGeometry(0, 0, stack->width(), stack->height());
    page->BoundsChanged();
  }
}

void TPageControl::SetActivePageIndex(int index) {
  auto* tabs = static_cast<QTabWidget*>(Widget());
  if (index < 0 || index >= PageCount()) {
    // No page is active; the tab widget cannot show none, so it keeps what it shows.
    activeIndex_ = -1;
    return;
  }
  QSignalBlocker block(tabs);
  tabs->setCurrentIndex(index);
  activeIndex_ = index;
}

void TPageControl::UserSelectsPage(int index) {
  auto* tabs = static_cast<QTabWidget*>(Widget());
  if (index == tabs->currentIndex()) {
    if (activeIndex_ == index) return;
    activeIndex_ = index;
    DispatchEvent([this] {
      if (OnChange) OnChange(this);
    });
    return;
  }
  tabs->setCurrentIndex(index);  // fires OnChange through currentChanged
}

// ---- TStatusBar ----

// A real status bar (so assistive technology announces it as one) holding the line as a label.
TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner, new QStatusBar) {
  auto* bar = static_cast<QStatusBar*>(Widget());
  line_ = new QLabel(bar);
  line_->setTextFormat(Qt::PlainText);
  line_->setContentsMargins(4, 0, 4, 0);
  bar->addWidget(line_, 1);
}

void TStatusBar::SetSimpleText(const UnicodeString& text) {
  simpleText_ = text;
  if (Widget() == nullptr) return;
  // A leading tab centres the text, as the system's status bar does.
  bool centred = !text.empty() && text[0] == u'\t';
  line_->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
  line_->setText(ToQ(centred ? text.substr(1) : text));
  // The bar's name is what a screen reader reads out; setting it tells the reader it changed.
  Widget()->setAccessibleName(line_->text());
  line_->setAccessibleName(line_->text());
}
