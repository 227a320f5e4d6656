#pragma once
// The rows a lookup dialog shows, without window code: the fetched result
// (owned, never copied), the order in which the grid shows it as an index
// of row numbers, and the marks, which live in the result's SEL column as
// 1 and 0. Sorting moves row numbers only; the result itself keeps the
// statement's row order, which is the order of the dialog's answer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "db/row_set.h"

namespace rs::lookup {

enum class MarkAction { Mark, Clear, Invert };

class LookupRows {
 public:
  // Takes a freshly fetched result. The shown order is the statement's,
  // unless a sort was chosen: it then applies to the new rows too.
  void assign(db::RowSet rows);
  // Drops the rows and the sort (the dialog's table closed).
  void clear();

  const db::RowSet& rows() const { return rows_; }
  db::RowSet& rows() { return rows_; }
  size_t size() const { return order_.size(); }
  bool empty() const { return order_.empty(); }
  // Shown position -> row of the result.
  const std::vector<uint32_t>& order() const { return order_; }
  uint32_t dataRow(size_t shown) const { return order_.at(shown); }
  // Row of the result -> shown position; size() when absent.
  size_t shownPosition(uint32_t dataRow) const;

  // Orders the shown rows by one column of the result: stable (equal rows
  // keep the statement's order), nulls last when ascending and first when
  // descending, numbers by value, texts by compareText.
  void sortBy(size_t column, bool ascending);
  void clearSort();
  int sortColumn() const { return sortColumn_; }  // -1: the statement's order
  bool sortAscending() const { return ascending_; }

  // Marks, in column `selColumn`: all shown rows set to 1, to 0, or each to
  // 1 where it was 0 and to 0 elsewhere.
  void markAll(size_t selColumn, MarkAction action);
  void setMark(uint32_t dataRow, size_t selColumn, bool marked);
  bool marked(uint32_t dataRow, size_t selColumn) const;

 private:
  void applySort();

  db::RowSet rows_;
  std::vector<uint32_t> order_;
  int sortColumn_ = -1;
  bool ascending_ = true;
};

// Cell order for sorting: numbers by value before texts; a null after
// everything; -1, 0 or 1.
int compareCells(const db::Cell& a, const db::Cell& b);
// Text order for people: letter case and the accents of Latin letters are
// ignored first (a = A = á), then the bytes decide.
int compareText(const std::string& a, const std::string& b);

// Whether a cell holds the value 1 (a mark, an active flag): the number 1
// or the text "1".
bool isOne(const db::Cell& c);

// A key as the dialogs hand it back: a number as its plain decimal text, a
// text unchanged, a null as an empty text, a date as yyyy-mm-dd (with the
// time when there is one).
std::string keyText(const db::RowSet& rows, size_t row, size_t column);

}  // namespace rs::lookup
