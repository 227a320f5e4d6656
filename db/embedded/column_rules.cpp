#include "db/embedded/column_rules.h"

#include <cmath>
#include <cstring>
#include <string>

#include "base/text_encoding.h"
#include "db/database_error.h"
#include "db/embedded/column_types.h"
#include "db/embedded/oracle_formats.h"
#include "db/embedded/sqlite_handles.h"

namespace rs::db::embedded {

namespace {

// "(n)" or "(p,s)" after the type name, with a size of at least 1.
bool sizeAndScale(std::string_view rest, int& size, int& scale) {
  return precisionAndScale(rest, size, scale) && size > 0;
}

size_t characters(std::string_view utf8) {
  size_t n = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::string_view textOf(sqlite3_value* v) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return p ? std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

// RS_FIT_TEXT(value, maximum, column); with `pad`, RS_FIT_CHAR: the value
// then has blanks to `maximum` characters.
void fitText(sqlite3_context* ctx, sqlite3_value** argv, bool pad) {
  const int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_NULL || type == SQLITE_BLOB) return sqlite3_result_value(ctx, argv[0]);
  // A number stored as text takes the form Oracle gives it.
  const std::string text = type == SQLITE_TEXT      ? std::string(textOf(argv[0]))
                           : type == SQLITE_INTEGER ? std::to_string(sqlite3_value_int64(argv[0]))
                                                    : oracleNumberText(sqlite3_value_double(argv[0]));
  const size_t actual = characters(text);
  const auto maximum = static_cast<size_t>(sqlite3_value_int64(argv[1]));
  if (actual > maximum) {
    const std::string message = "ORA-12899: value too large for column " + std::string(textOf(argv[2])) +
                                " (actual: " + std::to_string(actual) + ", maximum: " + std::to_string(maximum) + ")";
    return sqlite3_result_error(ctx, message.c_str(), -1);
  }
  if (pad && actual < maximum) {
    std::string padded = text;
    padded.append(maximum - actual, ' ');
    return sqlite3_result_text(ctx, padded.data(), static_cast<int>(padded.size()), SQLITE_TRANSIENT);
  }
  if (type == SQLITE_TEXT) return sqlite3_result_value(ctx, argv[0]);
  sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void fitVarchar(sqlite3_context* ctx, int, sqlite3_value** argv) { fitText(ctx, argv, false); }
void fitChar(sqlite3_context* ctx, int, sqlite3_value** argv) { fitText(ctx, argv, true); }

// Oracle's blank-padded comparison: the shorter value compares as if it
// had blanks to the longer one's length, byte by byte otherwise (Oracle's
// binary order; in UTF-8 that is the order of the characters).
int compareBlankPadded(void*, int aLength, const void* a, int bLength, const void* b) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  const int common = aLength < bLength ? aLength : bLength;
  if (common > 0) {
    if (const int c = std::memcmp(x, y, static_cast<size_t>(common)); c != 0) return c;
  }
  // The longer one's rest against blanks.
  const unsigned char* rest = aLength > bLength ? x : y;
  const int sign = aLength > bLength ? 1 : -1;
  for (int i = common; i < (aLength > bLength ? aLength : bLength); ++i)
    if (rest[i] != ' ') return rest[i] > ' ' ? sign : -sign;
  return 0;
}

// RS_FIT_NUMBER(value, precision, scale, column)
void fitNumber(sqlite3_context* ctx, int, sqlite3_value** argv) {
  try {
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL || type == SQLITE_BLOB) return sqlite3_result_value(ctx, argv[0]);
    const int precision = sqlite3_value_int(argv[1]);
    const int scale = sqlite3_value_int(argv[2]);
    // Text becomes a number as TO_NUMBER reads it (ORA-01722 otherwise); a
    // double is the decimal it stands for, rounded to the scale once.
    const Decimal value = type == SQLITE_INTEGER ? Decimal::fromInt(sqlite3_value_int64(argv[0]))
                          : type == SQLITE_FLOAT ? Decimal::fromShortestDouble(sqlite3_value_double(argv[0]))
                                                 : parseOracleNumber(textOf(argv[0]));
    const Decimal stored = value.rounded(scale);
    // 0.d1d2... x 10^exponent: `exponent` digits before the point.
    if (!stored.isZero() && stored.exponent > precision - scale)
      throw DatabaseError("ORA-01438", "value larger than specified precision allowed for this column");
    const double v = stored.toDouble();
    if (scale <= 0 && std::fabs(v) < 9e15)
      sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(std::llround(v)));
    else
      sqlite3_result_double(ctx, v);
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

}  // namespace

ColumnRule columnRule(std::string_view declared) {
  const std::string d = asciiUpper(declared);
  ColumnRule rule;
  // CHAR and NCHAR (CHARACTER too, but not CHARACTER VARYING) are blank-padded.
  const bool fixed =
      (d.starts_with("CHAR") || d.starts_with("NCHAR")) && d.find("VARYING") == std::string::npos;
  int size = 0, scale = 0;
  if (!sizeAndScale(d, size, scale)) {
    // CHAR without a size is CHAR(1).
    if (!fixed || d.find('(') != std::string::npos) return rule;
    size = 1;
  }
  if (d.starts_with("VARCHAR2") || d.starts_with("VARCHAR") || d.starts_with("CHAR") || d.starts_with("NCHAR") ||
      d.starts_with("NVARCHAR2")) {
    rule.kind = ColumnRule::Kind::Text;
    rule.size = size;
    rule.blankPadded = fixed;
  } else if (d.starts_with("NUMBER") || d.starts_with("NUMERIC") || d.starts_with("DECIMAL")) {
    rule.kind = ColumnRule::Kind::Number;
    rule.size = size;
    rule.scale = scale;
  }
  return rule;
}

void registerColumnRules(sqlite3* db) {
  constexpr int kPure = SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC;
  if (sqlite3_create_function_v2(db, "RS_FIT_TEXT", 3, kPure, nullptr, fitVarchar, nullptr, nullptr, nullptr) !=
          SQLITE_OK ||
      sqlite3_create_function_v2(db, "RS_FIT_CHAR", 3, kPure, nullptr, fitChar, nullptr, nullptr, nullptr) !=
          SQLITE_OK ||
      sqlite3_create_function_v2(db, "RS_FIT_NUMBER", 4, kPure, nullptr, fitNumber, nullptr, nullptr, nullptr) !=
          SQLITE_OK ||
      sqlite3_create_collation_v2(db, kBlankPaddedCollation, SQLITE_UTF8, nullptr, compareBlankPadded, nullptr) !=
          SQLITE_OK)
    throw sqliteError(db);
}

}  // namespace rs::db::embedded
