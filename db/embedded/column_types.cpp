#include "db/embedded/column_types.h"

#include <charconv>

#include "base/text_encoding.h"
#include "db/embedded/sqlite_handles.h"

namespace rs::db::embedded {

namespace {


const Cell kNullCell{};

FieldType fromStorage(int sqliteType) {
  switch (sqliteType) {
    case SQLITE_INTEGER: return FieldType::Int64;
    case SQLITE_FLOAT: return FieldType::Double;
    case SQLITE_BLOB: return FieldType::Blob;
    default: return FieldType::Text;
  }
}

}  // namespace

bool precisionAndScale(std::string_view rest, int& precision, int& scale) {
  precision = 0;
  scale = 0;
  size_t open = rest.find('(');
  if (open == std::string_view::npos) return false;
  const char* p = rest.data() + open + 1;
  const char* end = rest.data() + rest.size();
  while (p < end && *p == ' ') ++p;
  auto r = std::from_chars(p, end, precision);
  if (r.ec != std::errc()) return false;
  p = r.ptr;
  while (p < end && *p == ' ') ++p;
  if (p < end && *p == ',') {
    ++p;
    while (p < end && *p == ' ') ++p;
    if (std::from_chars(p, end, scale).ec != std::errc()) return false;
  }
  return true;
}

FieldType fieldTypeFromDeclared(std::string_view declared) {
  const std::string d = asciiUpper(declared);
  if (d.empty()) return FieldType::Unknown;
  if (d.starts_with("DATE") || d.starts_with("TIMESTAMP")) return FieldType::DateTime;
  if (d.find("CHAR") != std::string::npos || d.find("CLOB") != std::string::npos || d.starts_with("TEXT"))
    return FieldType::Text;
  if (d.starts_with("BLOB") || d.starts_with("RAW")) return FieldType::Blob;
  if (d.starts_with("INTEGER")) return FieldType::Int64;
  if (d.starts_with("NUMBER") || d.starts_with("NUMERIC") || d.starts_with("DECIMAL")) {
    int precision, scale;
    if (!precisionAndScale(d, precision, scale) || scale > 0) return FieldType::Double;
    if (precision <= 2) return FieldType::SByte;
    if (precision <= 4) return FieldType::Int16;
    if (precision <= 8) return FieldType::Int32;
    return FieldType::Int64;
  }
  if (d.starts_with("FLOAT") || d.starts_with("REAL") || d.starts_with("DOUBLE")) return FieldType::Double;
  return FieldType::Unknown;
}

RowSet fetchAll(sqlite3* db, sqlite3_stmt* stmt, std::vector<std::string>* declaredTypes) {
  const int n = sqlite3_column_count(stmt);
  std::vector<Column> columns(static_cast<size_t>(n));
  if (declaredTypes) declaredTypes->assign(static_cast<size_t>(n), std::string());
  for (int c = 0; c < n; ++c) {
    columns[c].name = sqlite3_column_name(stmt, c);
    const char* decl = sqlite3_column_decltype(stmt, c);
    columns[c].type = decl ? fieldTypeFromDeclared(decl) : FieldType::Unknown;
    if (decl && declaredTypes) (*declaredTypes)[static_cast<size_t>(c)] = decl;
  }
  RowSet rows(std::move(columns));
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    for (int c = 0; c < n; ++c) {
      Column& col = rows.column(static_cast<size_t>(c));
      const int storage = sqlite3_column_type(stmt, c);
      if (storage != SQLITE_NULL && col.type == FieldType::Unknown) col.type = fromStorage(storage);
      // Each cell starts as a copy of the null cell and is filled in place,
      // kind by kind (moving a fresh variant in makes GCC 12 warn that its
      // other kinds' storage may be uninitialized).
      Cell& cell = rows.appendCell(kNullCell);
      if (storage == SQLITE_NULL) continue;
      switch (col.type) {
        case FieldType::SByte:
        case FieldType::Int16:
        case FieldType::Int32:
        case FieldType::Int64:
          // A NUMBER(p) column can still hold a fraction in SQLite; keep it.
          if (storage == SQLITE_FLOAT)
            cell.emplace<double>(sqlite3_column_double(stmt, c));
          else
            cell.emplace<int64_t>(sqlite3_column_int64(stmt, c));
          break;
        case FieldType::Double:
        case FieldType::DateTime:
          cell.emplace<double>(sqlite3_column_double(stmt, c));
          break;
        case FieldType::Blob: {
          const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, c));
          cell.emplace<Blob>(p, p + sqlite3_column_bytes(stmt, c));
          break;
        }
        case FieldType::Text:
        case FieldType::Unknown: {
          const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
          cell.emplace<std::string>(p, static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
          break;
        }
      }
    }
  }
  if (rc != SQLITE_DONE) throw sqliteError(db);
  // A column that held only nulls has no kind to infer: call it text.
  for (size_t c = 0; c < rows.columnCount(); ++c)
    if (rows.column(c).type == FieldType::Unknown) rows.column(c).type = FieldType::Text;
  return rows;
}

}  // namespace rs::db::embedded
