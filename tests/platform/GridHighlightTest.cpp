// The grid's Row is the row a person sees highlighted, however it was chosen, and a cell shows a
// bounded part of a text of any length while it keeps the whole text.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>

#include "Internal.h"
#include "platform/Vcl.h"

namespace {

class GridHighlight : public testing::Test {
 protected:
  void SetUp() override {
    form.SetClientSize(400, 200);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 400, 200);
    grid->SetColCount(2);
    grid->SetRowCount(5);
    for (int r = 1; r < 5; ++r) grid->SetCells(0, r, IntToStr(r));
    grid->SetRow(1);
    form.Show();
    LayerAccess::SyncView(*grid);
    QApplication::processEvents();
  }

  QTableView* Table() const { return static_cast<QTableView*>(WidgetOf(grid)); }

  // The grid rows the view shows highlighted.
  std::vector<int> Highlighted() const {
    std::vector<int> rows;
    for (const QModelIndex& index : Table()->selectionModel()->selectedRows()) {
      rows.push_back(index.row() + 1);
    }
    return rows;
  }

  void Press(int row, Qt::KeyboardModifiers modifiers) {
    const QPoint at = Table()->visualRect(Table()->model()->index(row - 1, 0)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, Table()->viewport()->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                        modifiers);
      QApplication::sendEvent(Table()->viewport(), &event);
    }
    QApplication::processEvents();
  }

  TForm form{Application};
  TStringGrid* grid = new TStringGrid(&form);
};

TEST_F(GridHighlight, RowIsTheHighlightedRowHoweverItWasChosen) {
  Press(3, Qt::NoModifier);
  EXPECT_EQ(grid->Row(), 3);
  EXPECT_EQ(Highlighted(), std::vector<int>{3});

  // ctrl+click on the highlighted row would take the highlight away: the row keeps it.
  Press(3, Qt::ControlModifier);
  EXPECT_EQ(grid->Row(), 3);
  EXPECT_EQ(Highlighted(), std::vector<int>{3});
  Press(2, Qt::ControlModifier);
  EXPECT_EQ(grid->Row(), 2);
  EXPECT_EQ(Highlighted(), std::vector<int>{2});

  // Assistive technology selects a row without moving the current cell.
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(Table());
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->tableInterface(), nullptr);
  const bool selected = table->tableInterface()->selectRow(3);  // the fourth grid row
  // Without a screen reader the interface outlives its widget: dropped before the grid.
  QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(table));
  ASSERT_TRUE(selected);
  EXPECT_EQ(grid->Row(), 4);
  EXPECT_EQ(Highlighted(), std::vector<int>{4});

  // The keyboard goes on from the highlighted row.
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QApplication::sendEvent(Table(), &up);
  EXPECT_EQ(grid->Row(), 3);
  EXPECT_EQ(Highlighted(), std::vector<int>{3});
}

TEST_F(GridHighlight, ALongCellShowsABoundedPartAndKeepsTheWholeText) {
  UnicodeString text(3'000'000, u'x');
  text[5] = u'\n';
  text[4095] = char16_t(0xD83D);  // a pair across the cut stays whole or goes
  text[4096] = char16_t(0xDE00);
  grid->SetCells(1, 2, text);
  LayerAccess::SyncView(*grid);
  EXPECT_EQ(grid->Cells(1, 2), text);
  const QString shown = Table()->model()->index(1, 1).data(Qt::DisplayRole).toString();
  EXPECT_EQ(shown.size(), 4095);
  EXPECT_EQ(shown[5], QLatin1Char(' '));
  EXPECT_FALSE(shown.back().isHighSurrogate());
  EXPECT_LE(Table()->model()->index(1, 1).data(Qt::ToolTipRole).toString().size(), 4096);
  // It paints.
  EXPECT_FALSE(Table()->viewport()->grab().isNull());
}

}  // namespace
