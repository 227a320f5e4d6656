#pragma once
// The Oracle driver's conversions that need no client: the 7-byte DATE, the
// row-set type of a described column, the server's message text, the bind
// variables of a statement text and the bind kind of a value. Kept apart
// from the session so that they are tested on every machine.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "db/row_set.h"
#include "db/value.h"

namespace rs::db::oracle {

// The DATE wire form: century + 100, year of the century + 100, month, day,
// hour + 1, minute + 1, second + 1. Milliseconds are dropped (a DATE keeps
// whole seconds). Years 1 to 9999; anything else throws ConversionError.
std::array<uint8_t, 7> encodeDate(TDateTime t);
TDateTime decodeDate(const uint8_t* bytes);

// A select-list item as describing the statement reports it.
struct ColumnInfo {
  std::string name;
  uint16_t dataType = 0;  // the server's type code
  int16_t precision = 0;  // NUMBER: digits, 0 when unconstrained
  int8_t scale = 0;       // NUMBER: -127 when unconstrained (or FLOAT)
  uint16_t dataSize = 0;  // bytes in the database
  uint16_t charSize = 0;  // characters, for text
};

// The row-set type of a column, as every driver delivers it: NUMBER with a
// scale (or without precision, or FLOAT) as Double; whole NUMBER(p) of 1-2,
// 3-4, 5-8 and 9-18 digits as SByte, Int16, Int32, Int64 (wider ones as
// Double, which holds them); DATE and TIMESTAMP as DateTime; character and
// ROWID types as Text; RAW and BLOB as Blob. Throws DatabaseError naming the
// column for the types this driver does not read (LONG, LONG RAW, CLOB ...).
FieldType fieldTypeOf(const ColumnInfo& column);

// "ORA-01017: invalid username/password; logon denied\n" -> code
// "ORA-01017" and the text after ": ", trailing line breaks removed. A
// message without such a prefix keeps its whole text and an empty code.
struct ServerMessage {
  std::string code;
  std::string text;
};
ServerMessage splitServerMessage(std::string_view message);

// The bind variables of a statement text, in upper case, each once, in
// order of first use. Text in quotes ('..', q'[..]', "..") and comments is
// skipped, and so is PL/SQL's ":=".
std::vector<std::string> bindNamesIn(std::string_view sql);

// How a value travels as a bind: the variant's type code decides (a Date is
// a date although it holds a number); empty text or bytes travel as a null.
enum class BindKind { Null, Integer, Float, Date, Text, Bytes };
BindKind bindKindOf(const Value& v);

// The one kind that carries every value of an array bind: integers with
// floating point ones travel as floating point; nulls fit any kind; a column
// of nulls only is Null. Other mixtures throw rs::Error naming `name`.
BindKind arrayBindKind(const std::vector<Value>& values, const std::string& name);

// `message` with every occurrence of `secret` masked; unchanged when the
// secret is empty.
std::string withoutSecret(std::string message, std::string_view secret);

}  // namespace rs::db::oracle
