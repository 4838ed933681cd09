// Where the layer puts controls: anchors keep the designed distances, labels fit or wrap in
// their bounds, and forms with a dialog or tool-window border keep their size.
#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include "Internal.h"
#include "platform/Vcl.h"

namespace {

// Pumps the event loop a few rounds so that the geometry changes queued by a show, a page switch
// or a resize have run before the next check reads positions.
void Settle() {
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
}

TEST(Layout, AnchoredControlOnAPageShownLaterKeepsItsDistancesThroughAnySize) {
  TForm form(Application);
  form.SetClientSize(400, 300);
  auto* pages = new TPageControl(&form);
  pages->SetParent(&form);
  pages->SetAlign(alClient);
  TTabSheet* sheets[2];
  for (TTabSheet*& sheet : sheets) {
    sheet = new TTabSheet(&form);
    sheet->SetParent(pages);
    sheet->SetCaption(u"Página");
  }
  auto* edit = new TEdit(&form);
  edit->SetParent(sheets[1]);
  const int right = 20, bottom = 30;
  // Width is the sheet's client width minus the left of 10 and the right gap of 20, so the edit's
  // right edge starts 20 from the sheet's right edge.
  edit->SetBounds(10, 10, sheets[1]->ClientWidth() - 10 - right, 24);
  edit->SetAnchors(akLeft | akTop | akRight);
  auto* button = new TButton(&form);
  button->SetParent(sheets[1]);
  button->SetBounds(10, sheets[1]->ClientHeight() - bottom - 25, 75, 25);
  button->SetAnchors(akLeft | akBottom);
  // Recomputed on each call from current geometry: the first value is the edit's gap to the right
  // edge, the second the button's gap to the bottom edge.
  auto distances = [&] {
    return std::pair{sheets[1]->ClientWidth() - edit->Left() - edit->Width(),
                     sheets[1]->ClientHeight() - button->Top() - button->Height()};
  };

  form.Show();
  Settle();
  // The second sheet becomes visible only here, so the anchors must keep the distances set while
  // it was hidden rather than take new ones from its first showing.
  pages->UserSelectsPage(1);
  Settle();
  EXPECT_EQ(distances(), std::pair(right, bottom));
  EXPECT_EQ(edit->Left(), 10);
  form.SetClientSize(30, 300);  // narrower than the edit box's distances
  Settle();
  // The sheet sits inside a 30-pixel client area, so left 10 plus right 20 leaves no room; the
  // width must stop at 0 rather than go negative.
  EXPECT_EQ(edit->Width(), 0);
  form.SetClientSize(500, 400);
  Settle();
  // After being squeezed to nothing and grown again, the gaps return to 20 and 30, so the anchors
  // hold the designed distances, not the clamped width.
  EXPECT_EQ(distances(), std::pair(right, bottom));
  form.Close();
}

TEST(Layout, LabelsFitTheirCaptionOrWrapInsideTheirBounds) {
  TForm form(Application);
  const UnicodeString text = u"Generador de código de barras bidimensional QR - Quick Response Code ";
  // Each label starts from the same 286x39 box; AutoSize and WordWrap are set after the caption,
  // so any resize comes from those two switches.
  auto make = [&](bool autoSize, bool wrap) {
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    label->SetBounds(32, 144, 286, 39);
    label->SetCaption(text);
    label->SetAutoSize(autoSize);
    label->SetWordWrap(wrap);
    return label;
  };
  // AutoSize off: the bounds stay exactly as set, whatever the caption needs.
  TLabel* fixed = make(false, true);
  EXPECT_EQ(fixed->Left(), 32);
  EXPECT_EQ(fixed->Width(), 286);
  EXPECT_EQ(fixed->Height(), 39);
  auto* shown = static_cast<QLabel*>(WidgetOf(fixed));
  EXPECT_TRUE(shown->wordWrap());
  // Two lines, and they fit in the box.
  EXPECT_GT(shown->heightForWidth(286), shown->fontMetrics().height());
  EXPECT_LE(shown->heightForWidth(286), 39);

  TLabel* wrapped = make(true, true);  // keeps its width, takes the height of its lines
  EXPECT_EQ(wrapped->Width(), 286);
  // AutoSize with wrap keeps the width and takes the height Qt needs for the wrapped lines at 286.
  EXPECT_EQ(wrapped->Height(), static_cast<QLabel*>(WidgetOf(wrapped))->heightForWidth(286));

  TLabel* fitted = make(true, false);  // as wide as its caption
  EXPECT_EQ(fitted->Width(), static_cast<QLabel*>(WidgetOf(fitted))->sizeHint().width());
  // Without wrap the caption stays on one line, which is wider than the 286 box.
  EXPECT_GT(fitted->Width(), 286);
}

TEST(Layout, DialogAndToolWindowBordersCannotBeResized) {
  struct Case {
    TFormBorderStyle style;
    bool resizable;
  } cases[] = {{bsSizeable, true}, {bsDialog, false}, {bsToolWindow, false}, {bsSizeToolWin, true}};
  for (const Case& c : cases) {
    TForm form(Application);
    form.SetBorderStyle(c.style);
    form.SetClientSize(385, 254);
    form.Show();
    Settle();
    QWidget* window = WidgetOf(&form);
    // A fixed window shows up as minimum size equal to maximum size.
    EXPECT_EQ(window->minimumSize() != window->maximumSize(), c.resizable) << c.style;
    // Whatever the border, the client size set before showing must survive the show.
    EXPECT_EQ(window->size(), QSize(385, 254)) << c.style;
    form.Close();
  }
}

}  // namespace
