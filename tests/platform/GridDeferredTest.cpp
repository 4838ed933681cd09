// A grid cell whose text is made when first read reads as if it had been set at once, until
// it is set again or its row is dropped.
#include <gtest/gtest.h>

#include "platform/Vcl.h"

namespace {

int made = 0;

void MakeNumber(void* context, double value, UnicodeString& text) {
  ++made;
  text = *static_cast<const UnicodeString*>(context) + IntToStr(static_cast<int>(value));
}

TEST(GridDeferred, CellsAreMadeOnceWhenFirstReadAndReplacedOrDroppedLikeOthers) {
  TForm form(Application);
  auto* grid = new TStringGrid(&form);
  grid->SetParent(&form);
  grid->SetColCount(2);
  UnicodeString prefix = u"n";
  made = 0;
  grid->SetRowCount(5);
  for (int row = 1; row < 5; ++row) grid->SetCellsDeferred(1, row, MakeNumber, &prefix, row * 10);
  grid->SetCells(0, 1, u"nombre");
  EXPECT_EQ(made, 0);
  EXPECT_EQ(grid->Cells(1, 2), u"n20");
  EXPECT_EQ(grid->Cells(1, 2), u"n20");
  EXPECT_EQ(made, 1);
  EXPECT_EQ(grid->Cells(0, 1), u"nombre");

  // Set again: the new text, not the made one; blanked: empty.
  grid->SetCells(1, 3, u"otro");
  grid->SetCells(1, 4, u"");
  EXPECT_EQ(grid->Cells(1, 3), u"otro");
  EXPECT_EQ(grid->Cells(1, 4), u"");
  // A dropped row reads empty, also when it is listed again.
  grid->SetRowCount(2);
  grid->SetRowCount(5);
  EXPECT_EQ(grid->Cells(1, 2), u"");
  EXPECT_EQ(grid->Cells(1, 1), u"n10");
  EXPECT_EQ(made, 2);

  // Another maker for the column first makes the pending texts with the old one.
  grid->SetCellsDeferred(1, 3, MakeNumber, &prefix, 30);
  UnicodeString other = u"m";
  grid->SetCellsDeferred(1, 4, MakeNumber, &other, 40);
  prefix = u"changed";
  EXPECT_EQ(grid->Cells(1, 3), u"n30");
  EXPECT_EQ(grid->Cells(1, 4), u"m40");
}

}  // namespace
