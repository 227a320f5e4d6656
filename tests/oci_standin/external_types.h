#pragma once
// The stand-in client's value conversions: a value the embedded server holds
// into the client's define buffer as an external type (fetch), and a bound
// buffer of an external type into the value the server receives (bind).
//
// Conversions Oracle refuses throw rs::db::DatabaseError with Oracle's code
// and message text. Where the client's documented behaviour does not tell
// what to do, the conversion throws rs::Error saying what it does not know
// rather than guessing. Each rule in external_types.cpp names the place in
// Oracle's documentation it follows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "db/embedded/oracle_formats.h"
#include "db/row_set.h"
#include "db/value.h"
#include "tests/oci_standin/oci_types.h"

namespace rs::oci_standin {

// Oracle's texts for the errors these conversions raise (Oracle Database
// Error Messages).
inline constexpr const char* kTruncatedText = "fetched column value was truncated";  // ORA-01406
inline constexpr ub2 kTruncatedCode = 1406;
inline constexpr const char* kFetchedNullText = "fetched column value is NULL";  // ORA-01405

// A value as the server holds it, after a statement ran in the embedded engine.
struct ServerValue {
  enum class Kind { Null, Number, Date, Text, Bytes } kind = Kind::Null;
  rs::db::embedded::Decimal number;  // Number
  rs::DateParts date;                // Date, whole seconds (millisecond 0)
  std::string text;                  // Text, UTF-8; a CHAR column's value keeps its blanks
  std::vector<uint8_t> bytes;        // Bytes (RAW, BLOB)

  static ServerValue null() { return {}; }
  static ServerValue ofNumber(rs::db::embedded::Decimal d);
  static ServerValue ofDate(const rs::DateParts& p);
  static ServerValue ofText(std::string utf8);
  static ServerValue ofBytes(std::vector<uint8_t> b);
};

// The server value of an embedded-engine cell in a column of type `type`:
// null for a null cell; for a DateTime column, the date of the day count
// (rounded to the second, as DATE holds no fraction of a second); otherwise
// by the cell's kind: an integer or a double as a Number (the double's
// shortest decimal: the NUMBER it was stored from), a string as Text, a
// Blob as Bytes.
ServerValue serverValueOf(const rs::db::Cell& cell, rs::db::FieldType type);

// The outcome of converting one value into one element of a define buffer.
struct FetchOutcome {
  bool null = false;       // nothing was written; the indicator is -1
  ub4 originalLength = 0;  // the length of the whole converted value, before truncation
  // Bytes written (what goes to the return-length array): for SQLT_STR
  // without the terminator, for SQLT_VCS with the 2 length bytes, for
  // SQLT_AFC with the padding. What the client reports there for these three
  // is not documented; these are the bytes of the value as each type lays it out.
  ub4 returnedLength = 0;
  ub2 returnCode = 0;      // the column-level return code: 0, or 1406 when truncated
};

// The indicator a fetch stores for an outcome (OCI Programmer's Guide, OCI
// Programming Basics, "Indicator Variables", output values): -1 for a null,
// the length before truncation for a truncated value, -2 when that length
// does not fit an sb2, 0 for an intact value.
sb2 indicatorOf(const FetchOutcome& outcome);

// Converts `value` into `buffer` of `size` bytes as external type `dty`.
// `nlsDateFormat` is the session's NLS_DATE_FORMAT (an Oracle date format
// model) for dates shown as text and text read as a date; `today` (a day
// count) supplies the year and month a date format leaves out, the current
// date when not given. A null writes nothing (the caller raises ORA-01405
// when the define has no indicator).
FetchOutcome convertForFetch(const ServerValue& value, ub2 dty, void* buffer, sb4 size,
                             std::string_view nlsDateFormat, std::optional<double> today = std::nullopt);

// The value a bind sends to the server: `value` of `length` bytes as
// external type `dty`, with its indicator. Gives a null, an integer, a
// double, a date, a text (UnicodeString) or a blob Value.
rs::db::Value convertBind(ub2 dty, const void* value, ub4 length, sb2 indicator);

}  // namespace rs::oci_standin
