#pragma once
// Oracle's rules for a value stored into a column of a declared size: text
// longer than VARCHAR2(n) / CHAR(n) fails with ORA-12899, a number is
// rounded to the scale of NUMBER(p,s) and then fails with ORA-01438 when it
// has more than p - s digits before the point. The dialect wraps every value
// an INSERT or UPDATE stores into such a column in RS_FIT_TEXT(value, n,
// column) or RS_FIT_NUMBER(value, p, s, column), the column named as Oracle
// names it in the message ("SCHEMA"."TABLE"."COLUMN").
//
// Lengths count characters: the plant's databases use a single-byte
// character set, where Oracle's byte lengths are character counts.
#include <sqlite3.h>

#include <string_view>

namespace rs::db::embedded {

struct ColumnRule {
  enum class Kind { None, Text, Number } kind = Kind::None;
  int size = 0;   // text: maximum characters; number: precision
  int scale = 0;  // number only
};

// The rule of a declared type: "VARCHAR2(60)", "CHAR(1)", "NUMBER(12,3)",
// "NUMBER(9)"; None for types without a size (NUMBER, DATE, BLOB, ...).
ColumnRule columnRule(std::string_view declaredType);

// Registers RS_FIT_TEXT and RS_FIT_NUMBER on a session's connection.
void registerColumnRules(sqlite3* db);

}  // namespace rs::db::embedded
