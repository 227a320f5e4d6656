#include "db/query.h"

#include "base/text_encoding.h"

namespace rs::db {

std::string Query::text() const {
  std::string out;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i) out += "\r\n";
    out += lines_[i];
  }
  return out;
}

void Query::setValue(std::string_view name, Value v) {
  std::string key = asciiUpper(name);
  for (auto& [n, value] : binds_)
    if (n == key) {
      value = std::move(v);
      return;
    }
  binds_.emplace_back(std::move(key), std::move(v));
}

void Query::setFloat(std::string_view name, double v) { setValue(name, Value::dbl(v)); }
void Query::setInteger(std::string_view name, int64_t v) { setValue(name, Value::integer(static_cast<int32_t>(v))); }
void Query::setDate(std::string_view name, TDateTime v) { setValue(name, Value::date(v)); }

void Query::execSQL() { connection_->session().execute(text(), binds_); }

void Query::open() {
  close();
  rows_ = connection_->session().query(text(), binds_);
  current_ = 0;
  active_ = true;
}

void Query::close() {
  rows_ = RowSet();
  current_ = 0;
  active_ = false;
}

Field Query::fieldByName(std::string_view name) const {
  size_t col = rows_.columnIndex(name);
  return rows_.field(current_, col);
}

RowSet Query::takeRows() {
  RowSet out = std::move(rows_);
  close();
  return out;
}

}  // namespace rs::db
