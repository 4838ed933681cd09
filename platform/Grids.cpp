#include "platform/Grids.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>

#include <algorithm>

#include "Internal.h"
#include "Heap.h"
#include "QtBridge.h"

namespace {

const UnicodeString kEmpty;

// The toolkit's sizes leave out the line after each row and column; the view's sections hold
// it, as the table draws its grid line on a section's last pixel.
constexpr int kGridLineWidth = 1;
constexpr int kDefaultRowHeight = 24;

// A cell shows at most this many units: more than the widest screen can hold in one line, and
// few enough to lay out at every paint, however long the text the cell holds.
constexpr std::size_t kShownUnits = 4096;

UnicodeString ShownPart(const UnicodeString& text) {
  if (text.size() <= kShownUnits) return text;
  std::size_t cut = kShownUnits;
  if (text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut;  // not inside a pair
  return text.substr(0, cut);
}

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
    LayerAccess::ForgetMadeTexts(*grid_);
    const UnicodeString& text = grid_->Cells(index.column(), index.row() + 1);
    // Line breaks inside a cell show as blanks, as the grid draws one line per row.
    QString shown = ToQ(ShownPart(text));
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
  table->verticalHeader()->setDefaultSectionSize(kDefaultRowHeight + kGridLineWidth);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  table->horizontalHeader()->setHighlightSections(false);
  table->setWordWrap(false);
  // Row is the highlighted row, however it was chosen (keyboard, mouse, ctrl+click, assistive
  // technology, which selects without moving the current cell); the grid always has one.
  QObject::connect(
      table->selectionModel(), &QItemSelectionModel::selectionChanged,
      [this](const QItemSelection& added, const QItemSelection&) {
        if (syncPending_) return;
        QItemSelectionModel* selection = view_->table->selectionModel();
        if (!added.isEmpty()) {
          row_ = added.indexes().first().row() + 1;
          const QModelIndex index = view_->model->index(row_ - 1, 0);
          // One row at a time, and the keyboard goes on from it.
          if (selection->selectedRows().size() != 1) {
            selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
          }
          if (selection->currentIndex().row() != row_ - 1) {
            selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
          }
        } else if (!selection->hasSelection() && row_ >= 1 && row_ < rowCount_) {
          // ctrl+click took the highlight away: the selected row keeps it.
          selection->select(view_->model->index(row_ - 1, 0),
                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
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
  // A grid goes with its form, whose long listing was freed just before: the memory goes back
  // to the system rather than staying with the process, once the toolkit has released the
  // rest of the form too.
  if (QCoreApplication::instance() != nullptr) {
    QTimer::singleShot(0, QCoreApplication::instance(), [] { GiveBackFreedMemory(); });
  } else {
    GiveBackFreedMemory();
  }
}

void TStringGrid::SetColCount(int count) {
  colCount_ = std::max(count, 1);
  ScheduleSync();
}

void TStringGrid::SetRowCount(int count) {
  count = std::max(count, 1);
  if (count < rowCount_) DropCells(count, -1);
  rowCount_ = count;
  if (row_ >= rowCount_) row_ = rowCount_ - 1;
  ScheduleSync();
}

void TStringGrid::DropCells(int from, int col) {
  auto dropped = [&](std::uint64_t key) {
    return static_cast<int>(key >> 32) >= from &&
           (col < 0 || static_cast<int>(key & 0xFFFFFFFFu) == col);
  };
  std::erase_if(cells_, [&](const auto& cell) { return dropped(cell.first); });
  std::erase_if(made_, [&](const auto& cell) { return dropped(cell.first); });
}

void TStringGrid::SetRow(int row) {
  if (row < 1 || row >= rowCount_) return;
  row_ = row;
  ScheduleSync();
}

void TStringGrid::SetColWidth(int col, int width) {
  if (col < 0) return;
  if (colWidths_.size() <= static_cast<std::size_t>(col)) colWidths_.resize(col + 1, -1);
  colWidths_[static_cast<std::size_t>(col)] = width + kGridLineWidth;
  ScheduleSync();
}

void TStringGrid::SetDefaultRowHeight(int height) {
  const int pitch = height + kGridLineWidth;
  QHeaderView* rows = view_->table->verticalHeader();
  rows->setMinimumSectionSize(std::min(rows->minimumSectionSize(), pitch));
  rows->setDefaultSectionSize(pitch);
  // The fixed header row is a row like the others, its line included.
  view_->table->horizontalHeader()->setFixedHeight(pitch);
}

bool TStringGrid::ColumnMakes(int col, int row) const {
  return row >= 1 && static_cast<std::size_t>(col) < sources_.size() &&
         sources_[static_cast<std::size_t>(col)].make != nullptr;
}

const UnicodeString& TStringGrid::Cells(int col, int row) const {
  if (row < 0 || col < 0) return kEmpty;
  const std::uint64_t key = Key(col, row);
  if (auto set = cells_.find(key); set != cells_.end()) return set->second;
  if (row >= rowCount_ || !ColumnMakes(col, row)) return kEmpty;
  auto [made, fresh] = made_.try_emplace(key);
  if (fresh) {
    const ColumnSource& source = sources_[static_cast<std::size_t>(col)];
    source.make(source.context, row, made->second);
  }
  return made->second;
}

void TStringGrid::SetCells(int col, int row, const UnicodeString& text) {
  SetCells(col, row, UnicodeString(text));
}

void TStringGrid::SetCells(int col, int row, UnicodeString&& text) {
  if (row < 0 || col < 0) return;
  const std::uint64_t key = Key(col, row);
  made_.erase(key);
  // An empty cell needs no storage unless it hides a made text.
  if (text.empty() && !ColumnMakes(col, row)) {
    cells_.erase(key);
  } else {
    cells_.insert_or_assign(key, std::move(text));
  }
  ScheduleSync();
}

void TStringGrid::SetColumnCells(int col, TCellMaker make, void* context) {
  if (col < 0) return;
  if (sources_.size() <= static_cast<std::size_t>(col)) sources_.resize(col + 1);
  sources_[static_cast<std::size_t>(col)] = {make, context};
  DropCells(1, col);
  ScheduleSync();
}

void TStringGrid::ForgetMadeTexts() {
  // More than any screen shows: the view has moved on from most of them.
  constexpr std::size_t kKeptTexts = 4096;
  if (made_.size() > kKeptTexts) made_.clear();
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
