// TStringGrid: Cells by column and row, ColCount, RowCount, the selected Row, one fixed
// header row, whole-row selection, column widths the user can change, OnDblClick.
//
// The cells live in the grid's own store; the view only reads them (a model over the store),
// so filling many rows costs no widget per cell. Setting RowCount to a smaller value drops the
// rows beyond it; the header row stays.
#pragma once

#include <vector>

#include "platform/Controls.h"

class TStringGrid : public TWinControl {
 public:
  explicit TStringGrid(TComponent* owner);
  ~TStringGrid() override;

  int ColCount() const { return colCount_; }
  void SetColCount(int count);
  int RowCount() const { return rowCount_; }
  void SetRowCount(int count);
  int FixedRows() const { return 1; }
  int Row() const { return row_; }
  void SetRow(int row);
  void SetColWidth(int col, int width);
  void SetDefaultRowHeight(int height);

  const UnicodeString& Cells(int col, int row) const;
  void SetCells(int col, int row, const UnicodeString& text);

  TNotifyEvent OnDblClick;
  // What a person does: selects a row (click), or double-clicks it.
  void UserSelectsRow(int row);
  void UserDoubleClicks(int row);

  // For the layer: brings the view up to date with the store.
  void SyncView();

 private:
  void ScheduleSync();
  int colCount_ = 5;
  int rowCount_ = 5;
  int row_ = 1;
  std::vector<std::vector<UnicodeString>> cells_;  // [row][col]
  std::vector<int> colWidths_;  // kept here: the view forgets them when its model resets
  bool syncPending_ = false;
  struct View;
  View* view_;
};
