#include "ui/grid.h"

#include <algorithm>
#include <variant>

#include "ui/cell_text.h"

namespace rs::ui {

Grid::Grid(Form& form, Control* parent, std::string name) : Control(form, parent, std::move(name), ControlKind::Grid) {}

void Grid::setRowSet(db::RowSet* rows) {
  rows_ = rows;
  dataChanged();
}

void Grid::dataChanged() {
  int n = rowCount();
  currentRow_ = n == 0 ? -1 : std::clamp(currentRow_ < 0 ? 0 : currentRow_, 0, n - 1);
  changed(Aspect::GridData);
  changed(Aspect::GridCurrent);
}

void Grid::setRowOrder(const std::vector<uint32_t>* order) { order_ = order; }

int Grid::dataRow(int row) const {
  if (row < 0 || row >= rowCount()) return -1;
  return order_ ? int((*order_)[size_t(row)]) : row;
}

void Grid::setColumns(std::vector<GridColumn> columns) {
  columns_ = std::move(columns);
  columnsChanged();
}

void Grid::addFieldColumns() {
  std::vector<GridColumn> cols;
  if (rows_)
    for (const auto& c : rows_->columns()) {
      GridColumn col;
      col.fieldName = c.name;
      cols.push_back(std::move(col));
    }
  setColumns(std::move(cols));
}

void Grid::setRowIndicator(bool on) {
  if (rowIndicator_ == on) return;
  rowIndicator_ = on;
  changed(Aspect::GridData);
}

void Grid::setBoldTitles(bool on) {
  if (boldTitles_ == on) return;
  boldTitles_ = on;
  changed(Aspect::GridData);
}

void Grid::columnsChanged() {
  shown_.clear();
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].visible) shown_.push_back(i);
  currentColumn_ = shown_.empty() ? 0 : std::clamp(currentColumn_, 0, int(shown_.size()) - 1);
  changed(Aspect::GridData);
  changed(Aspect::GridCurrent);
}

int Grid::rowCount() const {
  if (!rows_) return 0;
  return order_ ? int(order_->size()) : int(rows_->rowCount());
}
int Grid::columnCount() const { return int(shown_.size()); }
const GridColumn& Grid::shownColumn(int col) const { return columns_.at(shown_.at(size_t(col))); }

int Grid::fieldIndex(int col) const {
  if (!rows_ || col < 0 || col >= columnCount()) return -1;
  return rows_->findColumn(shownColumn(col).fieldName);
}

void Grid::moveTo(int row, int col) {
  int n = rowCount();
  row = n == 0 ? -1 : std::clamp(row, 0, n - 1);
  col = shown_.empty() ? 0 : std::clamp(col, 0, columnCount() - 1);
  if (row == currentRow_ && col == currentColumn_) return;
  currentRow_ = row;
  currentColumn_ = col;
  changed(Aspect::GridCurrent);
  fire(OnCurrentChanged);
}

void Grid::setCurrentRow(int row) { moveTo(row, currentColumn_); }
void Grid::setCurrentColumn(int col) { moveTo(currentRow_, col); }

std::string Grid::cellText(int row, int col) const {
  int f = fieldIndex(col);
  if (f < 0 || row < 0 || row >= rowCount()) return {};
  return cellDisplayText(rows_->cell(size_t(dataRow(row)), size_t(f)), rows_->column(size_t(f)).type);
}

bool Grid::cellChecked(int row, int col) const {
  int f = fieldIndex(col);
  if (f < 0 || row < 0 || row >= rowCount()) return false;
  const db::Cell& c = rows_->cell(size_t(dataRow(row)), size_t(f));
  if (const auto* s = std::get_if<std::string>(&c)) return *s == "1";
  return cellsEqual(c, db::Cell(int64_t(1)));
}

void Grid::setCellChecked(int row, int col, bool checked) {
  int f = fieldIndex(col);
  if (f < 0 || row < 0 || row >= rowCount()) return;
  rows_->setCell(size_t(dataRow(row)), size_t(f), db::Cell(int64_t(checked ? 1 : 0)));
  // Only the cells change: a repaint keeps the columns as the user sized them.
  changed(Aspect::Repaint);
}

CellStyle Grid::cellStyle(int row, int col) const {
  bool current = row == currentRow_;
  CellStyle style;
  if (current) style = {colors::highlightText, colors::highlight};
  if (OnDrawCell) OnDrawCell(const_cast<Grid&>(*this), row, col, current, style);
  return style;
}

void Grid::userClickedCell(int row, int col) {
  if (row < 0 || row >= rowCount()) return;
  moveTo(row, col);
  if (col >= 0 && col < columnCount()) {
    const GridColumn& c = shownColumn(col);
    if (c.checkBox && !c.readOnly && !readOnly_) setCellChecked(row, col, !cellChecked(row, col));
  }
  if (OnCellClick) OnCellClick(*this, row, col);
}

void Grid::userDoubleClicked(int row, int col) {
  if (row >= 0 && row < rowCount()) moveTo(row, col);
  doubleClick();
}

void Grid::userClickedTitle(int col) {
  if (OnTitleClick) OnTitleClick(*this, col);
}

void Grid::keyDown(KeyCode& key, Shift shift) {
  bool ctrlHeld = has(shift, Shift::Ctrl);
  switch (key) {
    case vk::Up: moveTo(currentRow_ - 1, currentColumn_); break;
    case vk::Down: moveTo(currentRow_ + 1, currentColumn_); break;
    case vk::Prior: moveTo(currentRow_ - pageRows_, currentColumn_); break;
    case vk::Next: moveTo(currentRow_ + pageRows_, currentColumn_); break;
    case vk::Left: moveTo(currentRow_, currentColumn_ - 1); break;
    case vk::Right: moveTo(currentRow_, currentColumn_ + 1); break;
    case vk::Home: moveTo(ctrlHeld ? 0 : currentRow_, 0); break;
    case vk::End: moveTo(ctrlHeld ? rowCount() - 1 : currentRow_, columnCount() - 1); break;
    case vk::Space:
      if (currentRow_ >= 0 && columnCount() > 0) {
        const GridColumn& c = shownColumn(currentColumn_);
        if (c.checkBox && !c.readOnly && !readOnly_) setCellChecked(currentRow_, currentColumn_, !cellChecked(currentRow_, currentColumn_));
      }
      break;
    default:
      return;
  }
  key = 0;  // the grid moved itself; the native list must not move again
}

}  // namespace rs::ui
