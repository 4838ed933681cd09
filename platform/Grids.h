// TStringGrid: Cells by column and row, ColCount, RowCount, the selected Row, one fixed
// header row, whole-row selection, column widths the user can change, OnDblClick.
// As the VCL's grid without its tab option, Tab leaves the grid; DefaultRowHeight holds for the
// header row too; a double click anywhere on the grid fires OnDblClick.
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
  // Room for that many rows, so that filling them does not move the ones before (changes
  // nothing that can be seen).
  void ReserveRows(int rows);
  void SetDefaultRowHeight(int height);

  const UnicodeString& Cells(int col, int row) const;
  void SetCells(int col, int row, const UnicodeString& text);
  void SetCells(int col, int row, UnicodeString&& text);
  // A cell whose text is made only when it is first read (by Cells, or the view showing it):
  // make(context, value, text) writes it, and must give the same text whenever it is called.
  // A column has one maker at a time: another one for it first makes the pending texts.
  using TCellMaker = void (*)(void* context, double value, UnicodeString& text);
  void SetCellsDeferred(int col, int row, TCellMaker make, void* context, double value);

  TNotifyEvent OnDblClick;
  // What a person does: selects a row (click), or double-clicks it.
  void UserSelectsRow(int row);
  void UserDoubleClicks(int row);

  // For the layer: brings the view up to date with the store.
  void SyncView();

 private:
  void ScheduleSync();
  // The cell's storage, made when missing; null for a negative place, or when blanking a cell
  // that was never stored.
  UnicodeString* CellFor(int col, int row, bool blanking);
  int colCount_ = 5;
  int rowCount_ = 5;
  int row_ = 1;
  // [row][col]: rows below storedRows_ hold the cells; the rest are emptied rows kept for reuse.
  mutable std::vector<std::vector<UnicodeString>> cells_;
  std::size_t storedRows_ = 0;
  // The deferred cells of each column: their maker and, by row, their value and whether the
  // text is still to be made.
  struct DeferredColumn {
    TCellMaker make = nullptr;
    void* context = nullptr;
    std::vector<double> values;
    std::vector<char> pending;
  };
  mutable std::vector<DeferredColumn> deferred_;
  void MakeDeferred(std::size_t col, std::size_t row) const;
  void CancelDeferred(int col, int row);
  std::vector<int> colWidths_;  // kept here: the view forgets them when its model resets
  bool syncPending_ = false;
  struct View;
  View* view_;
};
