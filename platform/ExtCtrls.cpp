// TPanel, TImage with its TPicture, and TScrollBox over Qt's frame, a painted widget and a
// scroll area.
#include "platform/ExtCtrls.h"

#include <QFrame>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "BitmapAccess.h"
#include "platform/Graphics.h"
#include "Internal.h"
#include "QtBridge.h"

namespace {

// A panel paints its colour, a light bevel and, when shown, its caption centred.
class PanelWidget : public QFrame {
 public:
  QString caption;
  bool showCaption = true;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QFrame::paintEvent(event);
    if (!showCaption || caption.isEmpty()) return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignCenter, caption);
  }
};

// Shows the picture's bitmap as it is, without a copy.
class ImageWidget : public QWidget {
 public:
  TBitmap* bitmap = nullptr;
  bool stretch = false;

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (bitmap == nullptr || bitmap->Width() <= 0 || bitmap->Height() <= 0) return;
    QPainter painter(this);
    const int w = bitmap->Width();
    if (stretch) {
      QImage view(reinterpret_cast<const uchar*>(BitmapAccess::Bits(*bitmap)), w, bitmap->Height(),
                  w * 4, QImage::Format_RGB32);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      QSize size = view.size().scaled(this->size(), Qt::KeepAspectRatio);
      painter.drawImage(QRect(QPoint(0, 0), size), view);
      return;
    }
    // Unstretched, the rows in view are drawn from where their pixels are: rows that are their
    // own, each unlike the next, as one block; a run of rows with the same pixels (a module's
    // height) as that row's part in view copied down a scratch block, drawn as one (a scaled
    // draw of the one row costs several times the copy). Rows owed their copy stay owed.
    const QRect area = event->rect() & QRect(0, 0, w, bitmap->Height());
    auto origin = [&](int y) { return BitmapAccess::OriginOf(*bitmap, y); };
    std::vector<std::uint32_t> scratch;
    for (int y = area.top(); y <= area.bottom();) {
      const int first = origin(y);
      int end = y + 1;
      while (end <= area.bottom() && origin(end) == first) ++end;
      if (end == y + 1 && first == y) {
        while (end <= area.bottom() && origin(end) == end &&
               (end == area.bottom() || origin(end + 1) != end)) {
          ++end;
        }
        const QImage rows(reinterpret_cast<const uchar*>(BitmapAccess::Row(*bitmap, y)), w, end - y,
                          w * 4, QImage::Format_RGB32);
        painter.drawImage(QPoint(area.left(), y), rows,
                          QRect(area.left(), 0, area.width(), end - y));
      } else {
        const auto width = static_cast<std::size_t>(area.width());
        scratch.resize(width * static_cast<std::size_t>(end - y));
        const std::uint32_t* row = BitmapAccess::Row(*bitmap, y) + area.left();
        for (int r = 0; r < end - y; ++r) {
          std::copy_n(row, width, scratch.data() + width * static_cast<std::size_t>(r));
        }
        const QImage block(reinterpret_cast<const uchar*>(scratch.data()), area.width(), end - y,
                           area.width() * 4, QImage::Format_RGB32);
        painter.drawImage(QPoint(area.left(), y), block);
      }
      y = end;
    }
  }
};

// The scroll box's content follows its children's extent, and fills at least the view.
class ScrollArea : public QScrollArea {
 public:
  TScrollBox* owner = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QScrollArea::resizeEvent(event);
    if (owner != nullptr) LayerAccess::UpdateScrollRange(*owner);
  }
};

}  // namespace

// ---- TPanel ----

TPanel::TPanel(TComponent* owner) : TWinControl(owner, new PanelWidget) {
  auto* panel = static_cast<PanelWidget*>(Widget());
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(1);
  panel->setAutoFillBackground(true);
  AcceptMouseClicks();
}

void TPanel::ApplyText() {
  auto* panel = static_cast<PanelWidget*>(Widget());
  if (panel == nullptr) return;
  // The same caption set again (each "Generar" sets the kind of text) repaints nothing.
  QString caption = ToQ(Text());
  if (caption == panel->caption) return;
  panel->caption = std::move(caption);
  panel->setAccessibleName(panel->caption);
  panel->update();
}

void TPanel::SetShowCaption(bool show) {
  if (auto* panel = static_cast<PanelWidget*>(Widget())) {
    panel->showCaption = show;
    panel->update();
  }
}

bool TPanel::ShowCaption() const {
  auto* panel = static_cast<PanelWidget*>(Widget());
  return panel != nullptr && panel->showCaption;
}

void TPanel::SetBevelNone() {
  if (auto* panel = static_cast<PanelWidget*>(Widget())) panel->setFrameStyle(QFrame::NoFrame);
}

void TPanel::SetColor(TColor color) {
  TWinControl::SetColor(color);
  Invalidate();
}

void TPanel::SetFont(const TFont& font) {
  TWinControl::SetFont(font);
  Invalidate();
}

// ---- TPicture and TImage ----

TPicture::TPicture(TImage* image) : bitmap_(new TBitmap) {
  bitmap_->SetOnChange([image](TObject*) { image->PictureChanged(); });
}

TPicture::~TPicture() { delete bitmap_; }

TImage::TImage(TComponent* owner) : TControl(owner, new ImageWidget), picture_(nullptr) {
  picture_ = new TPicture(this);
  static_cast<ImageWidget*>(Widget())->bitmap = picture_->Bitmap();
  AcceptMouseClicks();
}

TImage::~TImage() {
  if (auto* widget = static_cast<ImageWidget*>(Widget())) widget->bitmap = nullptr;
  delete picture_;
}

void TImage::SetStretch(bool stretch) {
  if (auto* widget = static_cast<ImageWidget*>(Widget())) widget->stretch = stretch;
}

void TImage::PictureChanged() {
  QWidget* widget = Widget();
  if (widget == nullptr) return;
  TBitmap* bitmap = picture_->Bitmap();
  if (autoSize_ && (widget->width() != bitmap->Width() || widget->height() != bitmap->Height())) {
    SetBounds(Left(), Top(), bitmap->Width(), bitmap->Height());
  }
  widget->update();
}

// ---- TScrollBox ----

TScrollBox::TScrollBox(TComponent* owner) : TWinControl(owner, new ScrollArea) {
  auto* area = static_cast<ScrollArea*>(Widget());
  area->owner = this;
  area->setWidgetResizable(false);
  // As the VCL's scroll box: no stop for Tab, nor focus from a click.
  area->setFocusPolicy(Qt::NoFocus);
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  area->setWidget(content);
  area->verticalScrollBar()->setSingleStep(8);
}

QWidget* TScrollBox::ClientWidget() const {
  auto* area = static_cast<ScrollArea*>(Widget());
  return area ? area->widget() : nullptr;
}

void TScrollBox::SetColor(TColor color) {
  TWinControl::SetColor(color);
  if (auto* area = static_cast<ScrollArea*>(Widget())) {
    QPalette palette = area->viewport()->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    area->viewport()->setPalette(palette);
    area->viewport()->setAutoFillBackground(true);
  }
}

void TScrollBox::ChildGeometryChanged() {
  if (rangeUpdatePosted_ || Widget() == nullptr) return;
  rangeUpdatePosted_ = true;
  QTimer::singleShot(0, Widget(), [this] {
    rangeUpdatePosted_ = false;
    UpdateScrollRange();
  });
}

void TScrollBox::UpdateScrollRange() {
  auto* area = static_cast<ScrollArea*>(Widget());
  if (area == nullptr || area->widget() == nullptr) return;
  int right = 0;
  int bottom = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* child = Controls(i);
    if (!child->Visible()) continue;
    right = std::max(right, child->Left() + child->Width());
    bottom = std::max(bottom, child->Top() + child->Height());
  }
  QSize view = area->maximumViewportSize();
  bool needH = right > view.width();
  bool needV = bottom > view.height();
  int viewW = view.width() - (needV ? area->verticalScrollBar()->sizeHint().width() : 0);
  int viewH = view.height() - (needH ? area->horizontalScrollBar()->sizeHint().height() : 0);
  area->widget()->resize(std::max(right, viewW), std::max(bottom, viewH));
}
