// A grid column that reads its cells from the caller reads as if each cell had been set, made
// once when first read; a cell set keeps its own text, and binding the column again starts over.
#include <gtest/gtest.h>

#include "platform/Vcl.h"

namespace {

int made = 0;

void MakeNumber(void* context, int row, UnicodeString& text) {
  ++made;
  text = *static_cast<const UnicodeString*>(context) + IntToStr(row * 10);
}

TEST(GridColumnCells, CellsAreMadeOnceWhenFirstReadAndSetCellsKeepTheirOwnText) {
  TForm form(Application);
  auto* grid = new TStringGrid(&form);
  grid->SetParent(&form);
  grid->SetColCount(2);
  UnicodeString prefix = u"n";
  made = 0;
  grid->SetRowCount(5);
  grid->SetCells(1, 0, u"cabecera");
  grid->SetColumnCells(1, MakeNumber, &prefix);
  grid->SetCells(0, 1, u"nombre");
  EXPECT_EQ(made, 0);
  EXPECT_EQ(grid->Cells(1, 2), u"n20");
  EXPECT_EQ(grid->Cells(1, 2), u"n20");
  EXPECT_EQ(made, 1);
  EXPECT_EQ(grid->Cells(0, 1), u"nombre");
  EXPECT_EQ(grid->Cells(1, 0), u"cabecera");  // the header row is its own
  EXPECT_EQ(grid->Cells(1, 5), u"");           // beyond RowCount

  // Set: the new text, not the made one; blanked: empty.
  grid->SetCells(1, 3, u"otro");
  grid->SetCells(1, 4, u"");
  EXPECT_EQ(grid->Cells(1, 3), u"otro");
  EXPECT_EQ(grid->Cells(1, 4), u"");
  // A dropped row loses what was set in it; listed again, it reads the column.
  grid->SetRowCount(2);
  grid->SetRowCount(5);
  EXPECT_EQ(grid->Cells(1, 3), u"n30");
  EXPECT_EQ(grid->Cells(0, 1), u"nombre");

  // Bound again, the column makes its texts afresh and drops what was set in it.
  grid->SetCells(1, 4, u"");
  prefix = u"m";
  grid->SetColumnCells(1, MakeNumber, &prefix);
  EXPECT_EQ(grid->Cells(1, 2), u"m20");
  EXPECT_EQ(grid->Cells(1, 4), u"m40");
  EXPECT_EQ(grid->Cells(1, 0), u"cabecera");
  grid->SetColumnCells(1, nullptr, nullptr);
  EXPECT_EQ(grid->Cells(1, 2), u"");
}

}  // namespace
