#pragma once
// A query result fetched completely into memory, with typed columns.
// Decimals with a scale arrive as Double, whole numbers as integers of the
// declared width, dates as DateTime (TDateTime days).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "db/value.h"

namespace rs::db {

enum class FieldType { Unknown, SByte, Int16, Int32, Int64, Double, DateTime, Text, Blob };

const char* fieldTypeName(FieldType t);

// Per-field flags that grids and lookups set on a row set's fields.
struct FieldFlags {
  bool visible = true;
  bool readOnly = false;
  bool required = false;
  bool inKey = false;
  bool inUpdate = true;  // sent in updates
  bool inWhere = true;   // used to find the row in updates
  bool hidden = false;   // not handed to clients at all
  std::string displayLabel;  // empty: the field name
  int displayWidth = 0;      // characters; 0: by type
};

struct Column {
  std::string name;  // as the database gives it (upper case for unquoted names)
  FieldType type = FieldType::Unknown;
  FieldFlags flags;
};

// One cell: null, integer, floating point, text or bytes.
using Cell = std::variant<std::monostate, int64_t, double, std::string, Blob>;

class RowSet;

// Read access to one cell with the conversions the module needs.
class Field {
 public:
  Field(const RowSet& rows, size_t row, size_t col) : rows_(&rows), row_(row), col_(col) {}
  const std::string& name() const;
  FieldType type() const;
  bool isNull() const;
  int64_t asInteger() const;     // numbers; text parsed as a whole number
  double asFloat() const;        // numbers; text parsed with '.' as decimal point
  TDateTime asDateTime() const;  // dates and numbers (days)
  std::string asString() const;  // text; numbers in plain form; dates as yyyy-mm-dd[ hh:nn:ss]
  const Blob& asBlob() const;    // bytes; throws for other kinds
  Value asValue() const;         // a variant with the code for the field type
  const Cell& cell() const;

 private:
  const RowSet* rows_;
  size_t row_, col_;
};

class RowSet {
 public:
  RowSet() = default;
  explicit RowSet(std::vector<Column> columns) : columns_(std::move(columns)) {}

  size_t columnCount() const { return columns_.size(); }
  size_t rowCount() const { return columns_.empty() ? 0 : cells_.size() / columns_.size(); }
  bool isEmpty() const { return rowCount() == 0; }
  const std::vector<Column>& columns() const { return columns_; }
  Column& column(size_t i) { return columns_.at(i); }
  const Column& column(size_t i) const { return columns_.at(i); }

  // Column position by name, without regard to ASCII letter case; -1 if absent.
  int findColumn(std::string_view name) const;
  // As findColumn, but throws rs::Error "Field '<name>' not found".
  size_t columnIndex(std::string_view name) const;

  Field field(size_t row, size_t col) const { return Field(*this, row, col); }
  Field field(size_t row, std::string_view name) const { return Field(*this, row, columnIndex(name)); }
  const Cell& cell(size_t row, size_t col) const { return cells_[row * columns_.size() + col]; }
  // Replaces one cell (grids write their check-box column through this).
  void setCell(size_t row, size_t col, Cell c) { cells_.at(row * columns_.size() + col) = std::move(c); }

  // Building: append one row's cells in column order.
  void reserveRows(size_t n) { cells_.reserve(n * columns_.size()); }
  void appendRow(std::vector<Cell> row);
  Cell& appendCell(Cell c) { return cells_.emplace_back(std::move(c)); }

 private:
  std::vector<Column> columns_;
  std::vector<Cell> cells_;  // row-major
};

}  // namespace rs::db
