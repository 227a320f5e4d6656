#pragma once
// A statement object on a connection: SQL text as lines (sent joined by line
// breaks), named bind variables, and either ExecSQL for statements without a
// result or Open, which fetches the whole result into a RowSet and walks it.
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "db/row_set.h"

namespace rs::db {

class Query {
 public:
  explicit Query(Connection& connection) : connection_(&connection) {}

  // SQL text, line by line.
  void addLine(std::string line) { lines_.push_back(std::move(line)); }
  void setSql(std::vector<std::string> lines) { lines_ = std::move(lines); }
  void clearSql() { lines_.clear(); }
  const std::vector<std::string>& lines() const { return lines_; }
  std::string text() const;  // the lines joined by CR LF

  // Named bind variables; the name is matched without regard to case and
  // given without the colon.
  void setFloat(std::string_view name, double v);
  void setInteger(std::string_view name, int64_t v);  // a 32-bit whole number
  void setDate(std::string_view name, TDateTime v);
  void setValue(std::string_view name, Value v);
  const Binds& binds() const { return binds_; }
  void clearBinds() { binds_.clear(); }

  void execSQL();
  // Runs the query and fetches every row; the cursor stands on the first.
  void open();
  void close();
  bool active() const { return active_; }

  bool isEmpty() const { return rows_.isEmpty(); }
  bool eof() const { return current_ >= rows_.rowCount(); }
  void first() { current_ = 0; }
  void next() { if (!eof()) ++current_; }
  size_t recNo() const { return current_; }
  // The field of the current row; throws "Field '%s' not found".
  Field fieldByName(std::string_view name) const;

  const RowSet& rows() const { return rows_; }
  RowSet takeRows();

 private:
  Connection* connection_;
  std::vector<std::string> lines_;
  Binds binds_;
  RowSet rows_;
  size_t current_ = 0;
  bool active_ = false;
};

}  // namespace rs::db
