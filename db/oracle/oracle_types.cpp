#include "db/oracle/oracle_types.h"

#include <algorithm>

#include "base/errors.h"
#include "base/text_encoding.h"
#include "db/database_error.h"
#include "db/oracle/oci_api.h"

namespace rs::db::oracle {

std::array<uint8_t, 7> encodeDate(TDateTime t) {
  const DateParts p = t.parts();  // throws outside 0001-01-01..9999-12-31
  return {static_cast<uint8_t>(p.year / 100 + 100), static_cast<uint8_t>(p.year % 100 + 100),
          static_cast<uint8_t>(p.month),           static_cast<uint8_t>(p.day),
          static_cast<uint8_t>(p.hour + 1),        static_cast<uint8_t>(p.minute + 1),
          static_cast<uint8_t>(p.second + 1)};
}

TDateTime decodeDate(const uint8_t* b) {
  DateParts p;
  // Years before Christ have a century byte below 100; fromParts refuses them.
  p.year = (b[0] - 100) * 100 + (b[1] - 100);
  p.month = b[2];
  p.day = b[3];
  p.hour = b[4] - 1;
  p.minute = b[5] - 1;
  p.second = b[6] - 1;
  p.millisecond = 0;
  return TDateTime::fromParts(p);
}

FieldType fieldTypeOf(const ColumnInfo& c) {
  using namespace oci;
  switch (c.dataType) {
    case TYPE_NUMBER:
      // Unconstrained NUMBER and FLOAT(b) report the scale -127.
      if (c.scale != 0 || c.precision <= 0) return FieldType::Double;
      if (c.precision <= 2) return FieldType::SByte;
      if (c.precision <= 4) return FieldType::Int16;
      if (c.precision <= 8) return FieldType::Int32;
      if (c.precision <= 18) return FieldType::Int64;
      return FieldType::Double;
    case TYPE_BINARY_FLOAT:
    case TYPE_BINARY_DOUBLE:
      return FieldType::Double;
    case TYPE_DATE:
    case TYPE_TIMESTAMP:
    case TYPE_TIMESTAMP_TZ:
    case TYPE_TIMESTAMP_LTZ:
    case TYPE_TIMESTAMP_EXTERNAL:
    case TYPE_TIMESTAMP_TZ_EXTERNAL:
    case TYPE_TIMESTAMP_LTZ_EXTERNAL:
      return FieldType::DateTime;
    case TYPE_VARCHAR2:
    case TYPE_CHAR:
    case TYPE_ROWID:
    case TYPE_UROWID:
    case TYPE_UROWID_EXTERNAL:
      return FieldType::Text;
    case TYPE_RAW:
    case TYPE_BLOB:
      return FieldType::Blob;
    default:
      throw DatabaseError("", "Column " + c.name + " has Oracle type " + std::to_string(c.dataType) +
                                  ", which this driver does not read (LONG, LONG RAW, CLOB and object types are "
                                  "not supported)");
  }
}

ServerMessage splitServerMessage(std::string_view m) {
  while (!m.empty() && (m.back() == '\n' || m.back() == '\r' || m.back() == ' ')) m.remove_suffix(1);
  // A prefix is letters, '-', digits, then ": ".
  size_t i = 0;
  while (i < m.size() && m[i] >= 'A' && m[i] <= 'Z') ++i;
  const size_t letters = i;
  if (letters > 0 && i < m.size() && m[i] == '-') {
    ++i;
    const size_t digitsFrom = i;
    while (i < m.size() && m[i] >= '0' && m[i] <= '9') ++i;
    if (i > digitsFrom && m.substr(i, 2) == ": ")
      return {std::string(m.substr(0, i)), std::string(m.substr(i + 2))};
  }
  return {"", std::string(m)};
}

std::vector<std::string> bindNamesIn(std::string_view sql) {
  std::vector<std::string> names;
  auto isNameChar = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '#';
  };
  const size_t n = sql.size();
  size_t i = 0;
  auto skipUntil = [&](std::string_view end) {
    size_t at = sql.find(end, i);
    i = at == std::string_view::npos ? n : at + end.size();
  };
  while (i < n) {
    const char c = sql[i];
    if (c == '\'') {  // '' inside text is a quote: skipping to the next quote twice is the same
      ++i;
      skipUntil("'");
    } else if ((c == 'q' || c == 'Q') && i + 2 < n && sql[i + 1] == '\'' &&
               (i == 0 || !isNameChar(sql[i - 1]))) {  // q'[...]'
      const char open = sql[i + 2];
      const char close = open == '[' ? ']' : open == '{' ? '}' : open == '(' ? ')' : open == '<' ? '>' : open;
      i += 3;
      const char end[] = {close, '\'', '\0'};
      skipUntil(end);
    } else if (c == '"') {
      ++i;
      skipUntil("\"");
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      skipUntil("\n");
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      i += 2;
      skipUntil("*/");
    } else if (c == ':' && i + 1 < n && isNameChar(sql[i + 1])) {
      size_t start = ++i;
      while (i < n && isNameChar(sql[i])) ++i;
      std::string name = asciiUpper(sql.substr(start, i - start));
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    } else {
      ++i;
    }
  }
  return names;
}

BindKind bindKindOf(const Value& v) {
  if (v.isNull()) return BindKind::Null;
  if (v.type() == VarType::Date) return BindKind::Date;
  if (v.isInteger()) return BindKind::Integer;
  if (v.isFloat()) return BindKind::Float;
  // Oracle keeps no empty text or bytes: an empty one is a null.
  if (v.isText()) return v.asText().empty() ? BindKind::Null : BindKind::Text;
  return v.asBlob().empty() ? BindKind::Null : BindKind::Bytes;
}

BindKind arrayBindKind(const std::vector<Value>& values, const std::string& name) {
  BindKind kind = BindKind::Null;
  for (const Value& v : values) {
    const BindKind k = bindKindOf(v);
    if (k == BindKind::Null || k == kind) continue;
    if (kind == BindKind::Null) {
      kind = k;
    } else if ((kind == BindKind::Integer && k == BindKind::Float) ||
               (kind == BindKind::Float && k == BindKind::Integer)) {
      kind = BindKind::Float;
    } else {
      throw Error("Array bind: the values of :" + name + " are of different kinds (numbers, dates, text or bytes)");
    }
  }
  return kind;
}

std::string withoutSecret(std::string message, std::string_view secret) {
  if (secret.empty()) return message;
  for (size_t at = message.find(secret); at != std::string::npos; at = message.find(secret, at + 8))
    message.replace(at, secret.size(), "********");
  return message;
}

}  // namespace rs::db::oracle
