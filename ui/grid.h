#pragma once
// A data grid bound to a row set: one column per chosen field, a current row
// and a current column, check-box columns, per-cell colours and clickable
// column titles. The rows stay in the row set; the grid only shows them and
// writes the check-box cells the user toggles.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "db/row_set.h"
#include "ui/control.h"

namespace rs::ui {

struct GridColumn {
  std::string fieldName;  // the row set's column shown here
  std::string title;      // header text; empty: the field name
  int width = 64;
  int minWidth = 0;
  bool visible = true;
  // Shows 1 as ticked and anything else as unticked; a click on the box
  // toggles the cell between 1 and 0 unless the column or grid is read-only.
  bool checkBox = false;
  bool readOnly = true;
  Alignment alignment = Alignment::LeftJustify;
  Alignment titleAlignment = Alignment::LeftJustify;
};

struct CellStyle {
  Color text = colors::windowText;
  Color background = colors::window;
};

class Grid : public Control {
 public:
  Grid(Form& form, Control* parent, std::string name);

  // Binds the grid to `rows` (not owned; null unbinds). The columns stay as
  // they are; addFieldColumns() makes one per field.
  void setRowSet(db::RowSet* rows);
  db::RowSet* rowSet() const { return rows_; }
  // Call after the bound row set was refilled: the current row is kept
  // within the rows (the first row when there is one).
  void dataChanged();
  // Shows the rows in the order of `order` (not owned; null: the row set's
  // own order): grid row r is row (*order)[r] of the row set, and the grid
  // has order->size() rows. Sorting or filtering a view then moves row
  // numbers, never rows. Call dataChanged() after changing the order.
  void setRowOrder(const std::vector<uint32_t>* order);
  const std::vector<uint32_t>* rowOrder() const { return order_; }
  // The row set's row shown as grid row `row`; -1 outside the rows.
  int dataRow(int row) const;

  const std::vector<GridColumn>& columns() const { return columns_; }
  void setColumns(std::vector<GridColumn> columns);
  GridColumn& column(size_t i) { return columns_.at(i); }
  // Replaces the columns by one per field of the row set, in field order.
  void addFieldColumns();
  // Call after changing a column through column(i).
  void columnsChanged();

  int rowCount() const;
  // Columns shown, in order; "column" below counts these.
  int columnCount() const;
  const GridColumn& shownColumn(int col) const;
  int currentRow() const { return currentRow_; }  // -1: no rows
  void setCurrentRow(int row);
  int currentColumn() const { return currentColumn_; }
  void setCurrentColumn(int col);

  std::string cellText(int row, int col) const;
  bool cellChecked(int row, int col) const;
  // Ticks or unticks a check-box cell, writing 1 or 0 into the row set.
  void setCellChecked(int row, int col, bool checked);
  // Colours for one cell: the defaults (the current row highlighted), then
  // whatever OnDrawCell decides.
  CellStyle cellStyle(int row, int col) const;

  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool r) { readOnly_ = r; }
  // A narrow column before the first, with no title, that marks the
  // current row with a triangle (as a data grid's row indicator).
  bool rowIndicator() const { return rowIndicator_; }
  void setRowIndicator(bool on);
  // The column titles in the bold form of the grid's font.
  bool boldTitles() const { return boldTitles_; }
  void setBoldTitles(bool on);
  // Rows that one page of the view holds (Page Up / Page Down); the backend
  // keeps it up to date.
  int pageRows() const { return pageRows_; }
  void setPageRows(int n) { pageRows_ = n > 0 ? n : 1; }

  std::function<void(Grid& sender, int row, int col, bool current, CellStyle& style)> OnDrawCell;
  std::function<void(Grid& sender, int col)> OnTitleClick;
  std::function<void(Grid& sender, int row, int col)> OnCellClick;
  // The current row or column changed.
  NotifyEvent OnCurrentChanged;

  // ---- user input (backend side)
  void userClickedCell(int row, int col);
  void userDoubleClicked(int row, int col);
  void userClickedTitle(int col);
  void keyDown(KeyCode& key, Shift shift) override;

 private:
  int fieldIndex(int col) const;
  void moveTo(int row, int col);

  db::RowSet* rows_ = nullptr;
  const std::vector<uint32_t>* order_ = nullptr;
  std::vector<GridColumn> columns_;
  std::vector<size_t> shown_;  // indices into columns_
  int currentRow_ = -1;
  int currentColumn_ = 0;
  bool readOnly_ = false;
  bool rowIndicator_ = false;
  bool boldTitles_ = false;
  int pageRows_ = 10;
};

}  // namespace rs::ui
