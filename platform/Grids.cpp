#include "platform/Grids.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>

#include <algorithm>

#include "platform/Heap.h"
#include "platform/QtBridge.h"

namespace {

const UnicodeString kEmpty;

// The view's model over the grid's own store: row 0 of the grid is the header.
class GridModel : public QAbstractTableModel {
 public:
  explicit GridModel(TStringGrid* grid) : grid_(grid) {}

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : std::max(0, rows_ - 1);
  }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : cols_;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    const UnicodeString& text = grid_->Cells(index.column(), index.row() + 1);
    // Line breaks inside a cell show as blanks, as the grid draws one line per row.
    QString shown = ToQ(text);
    if (role == Qt::DisplayRole) {
      shown.replace(QLatin1Char('\r'), QString()).replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return shown;
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    return ToQ(grid_->Cells(section, 0));
  }
  void Reset(int rows, int cols) {
    beginResetModel();
    rows_ = rows;
    cols_ = cols;
    endResetModel();
  }

 private:
  TStringGrid* grid_;
  int rows_ = 0;
  int cols_ = 0;
};

// A double click anywhere on the grid, its header and the room below its rows included, is
// the grid's double click; one on a row also selects that row.
class DoubleClicks : public QObject {
 public:
  DoubleClicks(TStringGrid* grid, QTableView* table) : QObject(table), grid_(grid), table_(table) {
    table->viewport()->installEventFilter(this);
    table->horizontalHeader()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonDblClick) return false;
    int row = grid_->Row();
    if (watched == table_->viewport()) {
      const int under = table_->rowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y());
      if (under >= 0) row = under + 1;
    }
    grid_->UserDoubleClicks(row);
    return false;
  }

 private:
  TStringGrid* grid_;
  QTableView* table_;
};

}  // namespace

struct TStringGrid::View {
  QTableView* table;
  GridModel* model;
};

TStringGrid::TStringGrid(TComponent* owner) : TWinControl(owner, new QTableView), view_(new View) {
  KeepFreedMemory();
  view_->table = static_cast<QTableView*>(Widget());
  view_->model = new GridModel(this);
  QTableView* table = view_->table;
  table->setModel(view_->model);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->verticalHeader()->setVisible(false);
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->verticalHeader()->setDefaultSectionSize(24);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  table->horizontalHeader()->setHighlightSections(false);
  table->setWordWrap(false);
  cells_.resize(static_cast<std::size_t>(rowCount_));
  storedRows_ = cells_.size();
  QObject::connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged,
                   [this](const QModelIndex& current, const QModelIndex&) {
                     if (!syncPending_ && current.isValid()) row_ = current.row() + 1;
                   });
  new DoubleClicks(this, table);
  // Without the grid's tab option, Tab leaves the grid instead of walking its cells.
  table->setTabKeyNavigation(false);
  ScheduleSync();
}

TStringGrid::~TStringGrid() {
  syncPending_ = false;
  if (Widget() != nullptr) view_->table->setModel(nullptr);
  delete view_->model;
  delete view_;
}

void TStringGrid::SetColCount(int count) {
  colCount_ = std::max(count, 1);
  ScheduleSync();
}

void TStringGrid::SetRowCount(int count) {
  rowCount_ = std::max(count, 1);
  // The dropped rows keep their storage, emptied, for the rows of a later listing.
  for (std::size_t r = static_cast<std::size_t>(rowCount_); r < storedRows_; ++r) {
    for (UnicodeString& cell : cells_[r]) cell.clear();
  }
  for (DeferredColumn& column : deferred_) {
    if (column.pending.size() > static_cast<std::size_t>(rowCount_)) {
      column.pending.resize(static_cast<std::size_t>(rowCount_));
    }
  }
  storedRows_ = std::min(storedRows_, static_cast<std::size_t>(rowCount_));
  if (row_ >= rowCount_) row_ = rowCount_ - 1;
  ScheduleSync();
}

void TStringGrid::SetRow(int row) {
  if (row < 1 || row >= rowCount_) return;
  row_ = row;
  ScheduleSync();
}

void TStringGrid::ReserveRows(int rows) {
  if (rows > 0) cells_.reserve(static_cast<std::size_t>(rows));
}

void TStringGrid::SetColWidth(int col, int width) {
  if (col < 0) return;
  if (colWidths_.size() <= static_cast<std::size_t>(col)) colWidths_.resize(col + 1, -1);
  colWidths_[static_cast<std::size_t>(col)] = width;
  ScheduleSync();
}

void TStringGrid::SetDefaultRowHeight(int height) {
  QHeaderView* rows = view_->table->verticalHeader();
  rows->setMinimumSectionSize(std::min(rows->minimumSectionSize(), height));
  rows->setDefaultSectionSize(height);
  // The fixed header row is a row like the others.
  view_->table->horizontalHeader()->setFixedHeight(height);
}

const UnicodeString& TStringGrid::Cells(int col, int row) const {
  if (row < 0 || col < 0 || static_cast<std::size_t>(row) >= storedRows_) return kEmpty;
  const auto& line = cells_[static_cast<std::size_t>(row)];
  if (static_cast<std::size_t>(col) >= line.size()) return kEmpty;
  if (static_cast<std::size_t>(col) < deferred_.size()) {
    MakeDeferred(static_cast<std::size_t>(col), static_cast<std::size_t>(row));
  }
  return line[static_cast<std::size_t>(col)];
}

void TStringGrid::SetCells(int col, int row, const UnicodeString& text) {
  if (UnicodeString* cell = CellFor(col, row, text.empty())) {
    CancelDeferred(col, row);
    *cell = text;  // into the cell's own storage where it has room
    ScheduleSync();
  }
}

void TStringGrid::SetCells(int col, int row, UnicodeString&& text) {
  if (UnicodeString* cell = CellFor(col, row, text.empty())) {
    CancelDeferred(col, row);
    *cell = std::move(text);
    ScheduleSync();
  }
}

void TStringGrid::SetCellsDeferred(int col, int row, TCellMaker make, void* context,
                                   double value) {
  UnicodeString* cell = CellFor(col, row, false);
  if (cell == nullptr || make == nullptr) return;
  cell->clear();
  const auto c = static_cast<std::size_t>(col);
  const auto r = static_cast<std::size_t>(row);
  if (deferred_.size() <= c) deferred_.resize(c + 1);
  DeferredColumn& column = deferred_[c];
  if (column.make != make || column.context != context) {
    for (std::size_t k = 0; k < column.pending.size(); ++k) MakeDeferred(c, k);
    column.make = make;
    column.context = context;
  }
  if (column.pending.size() <= r) {
    column.pending.resize(r + 1, 0);
    if (column.values.size() <= r) column.values.resize(r + 1);
  }
  column.values[r] = value;
  column.pending[r] = 1;
  ScheduleSync();
}

void TStringGrid::MakeDeferred(std::size_t col, std::size_t row) const {
  DeferredColumn& column = deferred_[col];
  if (row >= column.pending.size() || column.pending[row] == 0) return;
  column.pending[row] = 0;
  column.make(column.context, column.values[row], cells_[row][col]);
}

void TStringGrid::CancelDeferred(int col, int row) {
  if (static_cast<std::size_t>(col) >= deferred_.size()) return;
  DeferredColumn& column = deferred_[static_cast<std::size_t>(col)];
  if (static_cast<std::size_t>(row) < column.pending.size()) {
    column.pending[static_cast<std::size_t>(row)] = 0;
  }
}

UnicodeString* TStringGrid::CellFor(int col, int row, bool blanking) {
  if (row < 0 || col < 0) return nullptr;
  if (static_cast<std::size_t>(row) >= storedRows_) {
    if (blanking) return nullptr;  // nothing stored there yet, so nothing to blank
    if (static_cast<std::size_t>(row) >= cells_.size()) {
      cells_.resize(static_cast<std::size_t>(row) + 1);
    }
    storedRows_ = static_cast<std::size_t>(row) + 1;
  }
  auto& line = cells_[static_cast<std::size_t>(row)];
  if (static_cast<std::size_t>(col) >= line.size()) {
    if (blanking) return nullptr;
    line.resize(static_cast<std::size_t>(std::max(col + 1, colCount_)));
  }
  return &line[static_cast<std::size_t>(col)];
}

void TStringGrid::UserSelectsRow(int row) {
  SetRow(row);
  SyncView();
}

void TStringGrid::UserDoubleClicks(int row) {
  SetRow(row);
  DispatchEvent([this] {
    if (OnDblClick) OnDblClick(this);
  });
}

void TStringGrid::ScheduleSync() {
  if (syncPending_) return;
  syncPending_ = true;
  QTimer::singleShot(0, view_->table, [this] { SyncView(); });
}

void TStringGrid::SyncView() {
  syncPending_ = false;
  if (Widget() == nullptr) return;
  QHeaderView* header = view_->table->horizontalHeader();
  std::vector<int> widths = colWidths_;
  for (int c = 0; c < header->count(); ++c) {
    if (static_cast<std::size_t>(c) >= widths.size()) widths.resize(c + 1, -1);
    if (widths[static_cast<std::size_t>(c)] < 0) continue;
    widths[static_cast<std::size_t>(c)] = header->sectionSize(c);  // the user's own sizing stays
  }
  view_->model->Reset(rowCount_, colCount_);
  for (std::size_t c = 0; c < widths.size(); ++c) {
    if (widths[c] >= 0) header->resizeSection(static_cast<int>(c), widths[c]);
  }
  colWidths_ = widths;
  if (row_ >= 1 && row_ < rowCount_) {
    QModelIndex index = view_->model->index(row_ - 1, 0);
    view_->table->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
}
