// TStringGrid: Cells by column and row, ColCount, RowCount, the selected Row, one fixed
// header row, whole-row selection, column widths the user can change, OnDblClick.
// As the VCL's grid without its tab option, Tab leaves the grid; DefaultRowHeight holds for the
// header row too; a double click anywhere on the grid fires OnDblClick. DefaultRowHeight and
// the column widths leave out the 1-pixel grid line, as in the VCL: rows of height 24 stand
// on a 25-pixel pitch, a column of width 148 on 149 (Qt's sections would include the line).
//
// The cells live in the grid's own store; the view only reads them (a model over the store),
// so filling many rows costs no widget per cell. A column may instead read its cells from the
// caller's own list (SetColumnCells, in place of the toolkit's virtual-data, owner-data,
// grid), so that a long listing is not held twice. Setting RowCount to a smaller value drops
// the rows beyond it; the header row stays.
#pragma once

#include <cstdint>
#include <unordered_map>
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
  void SetCells(int col, int row, UnicodeString&& text);
  // Stands for the toolkit's virtual-data (owner-data) grid, one column at a time: the cells of
  // column col below the header row are read from the caller. When a cell is first read (by
  // Cells, or the view showing it), make(context, row, text) writes its text, and must give the
  // same text for that row until the column's maker is set again. A cell set with SetCells
  // keeps its own text. Setting the maker (null: none) drops the texts made and those set in
  // the column below the header.
  using TCellMaker = void (*)(void* context, int row, UnicodeString& text);
  void SetColumnCells(int col, TCellMaker make, void* context);

  TNotifyEvent OnDblClick;
  // What a person does: selects a row (click), or double-clicks it.
  void UserSelectsRow(int row);
  void UserDoubleClicks(int row);

 private:
  friend class LayerAccess;
  // Brings the view up to date with the store.
  void SyncView();
  // Forgets the made texts when they are many (the view read them once; they are made again
  // when read). References from Cells no longer hold after it.
  void ForgetMadeTexts();
  void ScheduleSync();
  static std::uint64_t Key(int col, int row) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32) |
           static_cast<std::uint32_t>(col);
  }
  bool ColumnMakes(int col, int row) const;
  // Drops the cells of the rows from `from` on (of column col only, when col >= 0).
  void DropCells(int from, int col);
  int colCount_ = 5;
  int rowCount_ = 5;
  int row_ = 1;
  // The cells set, by Key; an empty text is kept only where it hides a column's made text.
  std::unordered_map<std::uint64_t, UnicodeString> cells_;
  struct ColumnSource {
    TCellMaker make = nullptr;
    void* context = nullptr;
  };
  std::vector<ColumnSource> sources_;
  // The texts made so far, by Key: only the cells read, which the view keeps few.
  mutable std::unordered_map<std::uint64_t, UnicodeString> made_;
  // The view's section sizes (line included), kept here: the view forgets them when its model
  // resets.
  std::vector<int> colWidths_;
  bool syncPending_ = false;
  struct View;
  View* view_;
};
