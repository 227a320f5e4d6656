#include "db/row_set.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/errors.h"
#include "base/text_encoding.h"

namespace rs::db {

const char* fieldTypeName(FieldType t) {
  switch (t) {
    case FieldType::Unknown: return "Unknown";
    case FieldType::SByte: return "SByte";
    case FieldType::Int16: return "Int16";
    case FieldType::Int32: return "Int32";
    case FieldType::Int64: return "Int64";
    case FieldType::Double: return "Double";
    case FieldType::DateTime: return "DateTime";
    case FieldType::Text: return "Text";
    case FieldType::Blob: return "Blob";
  }
  return "Unknown";
}

int RowSet::findColumn(std::string_view name) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (equalsIgnoreAsciiCase(columns_[i].name, name)) return static_cast<int>(i);
  return -1;
}

size_t RowSet::columnIndex(std::string_view name) const {
  int i = findColumn(name);
  if (i < 0) throw Error(formatMessage("Field '%s' not found", {name}));
  return static_cast<size_t>(i);
}

void RowSet::appendRow(std::vector<Cell> row) {
  if (row.size() != columns_.size()) throw Error("Row does not match the row set's columns");
  for (auto& c : row) cells_.push_back(std::move(c));
}

const Cell& Field::cell() const { return rows_->cell(row_, col_); }
const std::string& Field::name() const { return rows_->column(col_).name; }
FieldType Field::type() const { return rows_->column(col_).type; }
bool Field::isNull() const { return std::holds_alternative<std::monostate>(cell()); }

int64_t Field::asInteger() const {
  const Cell& c = cell();
  if (auto* i = std::get_if<int64_t>(&c)) return *i;
  if (auto* d = std::get_if<double>(&c)) return static_cast<int64_t>(std::llround(*d));
  if (auto* s = std::get_if<std::string>(&c)) {
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s->data(), s->data() + s->size(), v);
    if (ec != std::errc() || p != s->data() + s->size())
      throw ConversionError(formatMessage("'%s' is not a valid integer value", {*s}));
    return v;
  }
  if (std::holds_alternative<std::monostate>(c)) return 0;
  throw ConversionError(formatMessage("Field '%s' cannot be read as a number", {name()}));
}

double Field::asFloat() const {
  const Cell& c = cell();
  if (auto* d = std::get_if<double>(&c)) return *d;
  if (auto* i = std::get_if<int64_t>(&c)) return static_cast<double>(*i);
  if (auto* s = std::get_if<std::string>(&c)) {
    double v = 0;
    auto [p, ec] = std::from_chars(s->data(), s->data() + s->size(), v);
    if (ec != std::errc() || p != s->data() + s->size())
      throw ConversionError(formatMessage("'%s' is not a valid floating point value", {*s}));
    return v;
  }
  if (std::holds_alternative<std::monostate>(c)) return 0.0;
  throw ConversionError(formatMessage("Field '%s' cannot be read as a number", {name()}));
}

TDateTime Field::asDateTime() const {
  const Cell& c = cell();
  if (std::holds_alternative<std::monostate>(c)) return TDateTime(0.0);
  if (std::holds_alternative<double>(c) || std::holds_alternative<int64_t>(c)) return TDateTime(asFloat());
  throw ConversionError(formatMessage("Field '%s' cannot be read as a date", {name()}));
}

std::string Field::asString() const {
  const Cell& c = cell();
  if (std::holds_alternative<std::monostate>(c)) return {};
  if (auto* s = std::get_if<std::string>(&c)) return *s;
  if (type() == FieldType::DateTime) {
    DateParts p = asDateTime().parts();
    char buf[40];
    if (p.hour == 0 && p.minute == 0 && p.second == 0)
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    else
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                    p.minute, p.second);
    return buf;
  }
  if (auto* i = std::get_if<int64_t>(&c)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&c)) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, *d);
    return std::string(buf, p);
  }
  throw ConversionError(formatMessage("Field '%s' cannot be read as text", {name()}));
}

const Blob& Field::asBlob() const {
  if (auto* b = std::get_if<Blob>(&cell())) return *b;
  static const Blob empty;
  if (isNull()) return empty;
  throw ConversionError(formatMessage("Field '%s' cannot be read as bytes", {name()}));
}

Value Field::asValue() const {
  const Cell& c = cell();
  if (std::holds_alternative<std::monostate>(c)) return Value::null();
  switch (type()) {
    case FieldType::SByte: return Value::shortInt(static_cast<int8_t>(asInteger()));
    case FieldType::Int16: return Value::smallInt(static_cast<int16_t>(asInteger()));
    case FieldType::Int32: return Value::integer(static_cast<int32_t>(asInteger()));
    case FieldType::Int64: return Value::int64(asInteger());
    case FieldType::Double: return Value::dbl(asFloat());
    case FieldType::DateTime: return Value::date(asDateTime());
    case FieldType::Text: return Value::unicodeString(asString());
    case FieldType::Blob: return Value::blob(asBlob());
    case FieldType::Unknown: break;
  }
  if (auto* i = std::get_if<int64_t>(&c)) return Value::int64(*i);
  if (auto* d = std::get_if<double>(&c)) return Value::dbl(*d);
  if (auto* s = std::get_if<std::string>(&c)) return Value::unicodeString(*s);
  return Value::blob(std::get<Blob>(c));
}

}  // namespace rs::db
