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
//
// CHAR(n) is Oracle's fixed-length text: a value shorter than n is stored
// with blanks to n characters (RS_FIT_CHAR). And Oracle compares two
// blank-padded values (CHAR columns, text literals, USER) as if the shorter
// had blanks to the other's length ('AB' = 'AB  '), while a VARCHAR2 or a
// bound text on either side compares as written; the dialect marks the
// first kind of comparison with the collation RS_BLANK_PADDED.
#include <sqlite3.h>

#include <string_view>

namespace rs::db::embedded {

struct ColumnRule {
  enum class Kind { None, Text, Number } kind = Kind::None;
  int size = 0;   // text: maximum characters; number: precision
  int scale = 0;  // number only
  bool blankPadded = false;  // text: CHAR(n) / NCHAR(n), stored with blanks to n characters
};

// The rule of a declared type: "VARCHAR2(60)", "CHAR(1)", "CHAR" (Oracle's
// CHAR(1)), "NUMBER(12,3)", "NUMBER(9)"; None for types without a size
// (NUMBER, DATE, BLOB, ...).
ColumnRule columnRule(std::string_view declaredType);

// The collation of comparisons between two blank-padded values.
inline constexpr const char* kBlankPaddedCollation = "RS_BLANK_PADDED";

// Registers RS_FIT_TEXT, RS_FIT_CHAR, RS_FIT_NUMBER and the blank-padded
// collation on a session's connection.
void registerColumnRules(sqlite3* db);

}  // namespace rs::db::embedded
