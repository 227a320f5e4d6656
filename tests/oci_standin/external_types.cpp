#include "tests/oci_standin/external_types.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "base/errors.h"
#include "db/database_error.h"
#include "tests/oci_standin/oracle_number.h"

namespace rs::oci_standin {

using rs::db::DatabaseError;
using rs::db::Value;
using rs::db::embedded::Decimal;

const char* sqltName(ub2 dty) {
  switch (dty) {
    case SQLT_CHR: return "SQLT_CHR";
    case SQLT_NUM: return "SQLT_NUM";
    case SQLT_INT: return "SQLT_INT";
    case SQLT_FLT: return "SQLT_FLT";
    case SQLT_STR: return "SQLT_STR";
    case SQLT_VNU: return "SQLT_VNU";
    case SQLT_LNG: return "SQLT_LNG";
    case SQLT_VCS: return "SQLT_VCS";
    case SQLT_DAT: return "SQLT_DAT";
    case SQLT_BFLOAT: return "SQLT_BFLOAT";
    case SQLT_BDOUBLE: return "SQLT_BDOUBLE";
    case SQLT_BIN: return "SQLT_BIN";
    case SQLT_LBI: return "SQLT_LBI";
    case SQLT_UIN: return "SQLT_UIN";
    case SQLT_AFC: return "SQLT_AFC";
    case SQLT_BLOB: return "SQLT_BLOB";
    default: return nullptr;
  }
}

namespace {

std::string typeLabel(ub2 dty) {
  const char* name = sqltName(dty);
  return name ? name : "external type code " + std::to_string(dty);
}

[[noreturn]] void unknown(const std::string& what) { throw rs::Error("Oracle client stand-in: " + what); }

// ORA-00932 for a pair the client does not convert (OCI Programmer's Guide,
// Data Types, "Data Conversions": the pairs the table leaves empty). The
// names follow the messages the server prints for SQL type mismatches
// ("expected NUMBER got BINARY"); which names a define mismatch reports is
// not documented.
[[noreturn]] void inconsistent(const char* expected, const char* got) {
  throw DatabaseError("ORA-00932", std::string("inconsistent datatypes: expected ") + expected + " got " + got);
}

enum class Family { Character, Integer, Floating, OracleNumber, Date, Binary, Locator, Unknown };

Family familyOf(ub2 dty) {
  switch (dty) {
    case SQLT_CHR:
    case SQLT_STR:
    case SQLT_LNG:
    case SQLT_VCS:
    case SQLT_AFC: return Family::Character;
    case SQLT_INT:
    case SQLT_UIN: return Family::Integer;
    case SQLT_FLT:
    case SQLT_BFLOAT:
    case SQLT_BDOUBLE: return Family::Floating;
    case SQLT_NUM:
    case SQLT_VNU: return Family::OracleNumber;
    case SQLT_DAT: return Family::Date;
    case SQLT_BIN:
    case SQLT_LBI: return Family::Binary;
    case SQLT_BLOB: return Family::Locator;
    default: return Family::Unknown;
  }
}

const char* expectedName(Family f) {
  switch (f) {
    case Family::Integer:
    case Family::Floating:
    case Family::OracleNumber: return "NUMBER";
    case Family::Date: return "DATE";
    case Family::Binary: return "BINARY";
    default: return "CHAR";
  }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n;
    char32_t cp;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      n = 1, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      n = 2, cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 3, cp = b & 0x07;
    } else {
      return false;
    }
    if (i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

// ---- fetch: character external types ----------------------------------------

// Writes text as a character external type.
//  SQLT_CHR, SQLT_LNG: the characters, no terminator (OCI Programmer's
//    Guide, Data Types, External Data Types, "VARCHAR2", "LONG").
//  SQLT_STR: the characters and a null terminator, which takes one byte of
//    the buffer ("STRING").
//  SQLT_AFC: the characters blank-padded to the buffer's size ("CHAR").
//  SQLT_VCS: a 2-byte length in host byte order, then the characters; the
//    buffer's size includes the two length bytes, so the longest is 65533
//    ("VARCHAR").
// A value longer than the room is truncated, with return code 1406 and the
// length before truncation (OCI Programmer's Guide, "OCIDefineByPos()",
// rcodep and indp; "Indicator Variables"). Oracle keeps no zero-length
// character values: an empty text is a null (SQL Language Reference, Basic
// Elements, "Nulls").
FetchOutcome putText(std::string_view text, ub2 dty, uint8_t* out, sb4 size) {
  FetchOutcome r;
  if (text.empty()) {
    r.null = true;
    return r;
  }
  size_t room = static_cast<size_t>(size);
  size_t prefix = 0;
  if (dty == SQLT_STR) {
    if (size < 1) unknown("a SQLT_STR define of 0 bytes has no room for the terminator");
    room = static_cast<size_t>(size) - 1;
  } else if (dty == SQLT_VCS) {
    if (size < 2) unknown("a SQLT_VCS define of fewer than 2 bytes has no room for the length");
    prefix = 2;
    room = std::min<size_t>(static_cast<size_t>(size) - 2, 65533);
  }
  const size_t n = std::min(text.size(), room);
  const bool truncated = n < text.size();
  // A cut inside a UTF-8 sequence: whether the client returns the partial
  // character's bytes, drops them or pads is not documented.
  if (truncated && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
    unknown("truncating this text to " + std::to_string(n) +
            " bytes would cut a multi-byte character, and what the client returns then is not documented");
  if (prefix) {
    const auto len = static_cast<uint16_t>(n);
    std::memcpy(out, &len, sizeof len);
  }
  std::memcpy(out + prefix, text.data(), n);
  size_t written = prefix + n;
  if (dty == SQLT_STR) {
    out[written] = 0;  // the terminator is not counted in the returned length
  } else if (dty == SQLT_AFC) {
    std::memset(out + written, ' ', static_cast<size_t>(size) - written);
    written = static_cast<size_t>(size);
  }
  r.originalLength = static_cast<ub4>(text.size());
  r.returnedLength = static_cast<ub4>(written);
  r.returnCode = truncated ? kTruncatedCode : 0;
  return r;
}

// ---- fetch: numbers -----------------------------------------------------------

template <typename T>
FetchOutcome putScalar(T v, uint8_t* out) {
  std::memcpy(out, &v, sizeof v);
  FetchOutcome r;
  r.originalLength = r.returnedLength = sizeof v;
  return r;
}

[[noreturn]] void integerOverflow() {
  // OCI Programmer's Guide, Data Types, External Data Types, "INTEGER" and
  // "UNSIGNED": a number beyond the integer's capacity is an "overflow on
  // conversion" error.
  throw DatabaseError("ORA-01455", "converting column overflows integer datatype");
}

// SQLT_INT / SQLT_UIN of 1, 2, 4 or 8 bytes, host byte order. A fraction is
// discarded without error or indication (OCI Programmer's Guide, Data Types,
// External Data Types, "INTEGER", "UNSIGNED"). A negative number does not fit
// an unsigned integer's capacity.
FetchOutcome putInteger(const Decimal& value, bool isSigned, uint8_t* out, sb4 size) {
  if (size != 1 && size != 2 && size != 4 && size != 8)
    unknown(std::string(isSigned ? "SQLT_INT" : "SQLT_UIN") + " of " + std::to_string(size) +
            " bytes: the client's integers are 1, 2, 4 or 8 bytes");
  const Decimal whole = value.truncated(0);
  uint64_t magnitude = 0;
  if (!whole.isZero()) {
    if (whole.exponent > 20) integerOverflow();
    for (int i = 0; i < whole.exponent; ++i) {
      const unsigned digit = i < static_cast<int>(whole.digits.size()) ? whole.digits[i] - '0' : 0;
      if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) integerOverflow();
      magnitude = magnitude * 10 + digit;
    }
  }
  const unsigned bits = static_cast<unsigned>(size) * 8;
  const bool negative = whole.negative && magnitude != 0;
  if (isSigned) {
    const uint64_t limit = uint64_t{1} << (bits - 1);  // |min|; max is limit - 1
    if (negative ? magnitude > limit : magnitude > limit - 1) integerOverflow();
    const int64_t v = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    switch (size) {
      case 1: return putScalar(static_cast<int8_t>(v), out);
      case 2: return putScalar(static_cast<int16_t>(v), out);
      case 4: return putScalar(static_cast<int32_t>(v), out);
      default: return putScalar(v, out);
    }
  }
  const uint64_t max = bits == 64 ? std::numeric_limits<uint64_t>::max() : (uint64_t{1} << bits) - 1;
  if (negative || magnitude > max) integerOverflow();
  switch (size) {
    case 1: return putScalar(static_cast<uint8_t>(magnitude), out);
    case 2: return putScalar(static_cast<uint16_t>(magnitude), out);
    case 4: return putScalar(static_cast<uint32_t>(magnitude), out);
    default: return putScalar(magnitude, out);
  }
}

// SQLT_FLT of 4 or 8 bytes, SQLT_BFLOAT (4), SQLT_BDOUBLE (8): the host's
// floating point (OCI Programmer's Guide, Data Types, External Data Types,
// "FLOAT", "BINARY_FLOAT", "BINARY_DOUBLE"). The guide warns that NUMBER is
// decimal and more precise; how the client rounds is not documented, so the
// decimal goes to the nearest binary value. Every NUMBER lies within a
// double's range; one beyond a float's range fails loudly.
FetchOutcome putFloating(const Decimal& value, ub2 dty, uint8_t* out, sb4 size) {
  const bool single = dty == SQLT_BFLOAT || (dty == SQLT_FLT && size == 4);
  const bool wide = dty == SQLT_BDOUBLE || (dty == SQLT_FLT && size == 8);
  if ((!single && !wide) || (dty == SQLT_BFLOAT && size != 4) || (dty == SQLT_BDOUBLE && size != 8))
    unknown(typeLabel(dty) + " of " + std::to_string(size) +
            " bytes: floats are 4 bytes, doubles 8 (SQLT_FLT either)");
  if (wide) return putScalar(value.toDouble(), out);
  if (value.isZero()) return putScalar(0.0f, out);
  const std::string text = (value.negative ? "-0." : "0.") + value.digits + "e" + std::to_string(value.exponent);
  float f = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), f);
  if (res.ec != std::errc())
    unknown("the number " + rs::db::embedded::oracleNumberText(value) +
            " lies outside a 4-byte float's range, and what the client does then is not documented");
  return putScalar(f, out);
}

// SQLT_VNU: the length byte, then the NUMBER bytes; SQLT_NUM: the NUMBER
// bytes alone (OCI Programmer's Guide, Data Types, External Data Types,
// "NUMBER", "VARNUM": reserve 22 bytes for a VARNUM, 21 for a NUMBER).
FetchOutcome putOracleNumber(const Decimal& value, ub2 dty, uint8_t* out, sb4 size) {
  const std::vector<uint8_t> bytes = encodeOracleNumber(value);
  const size_t need = bytes.size() + (dty == SQLT_VNU ? 1 : 0);
  if (static_cast<size_t>(size) < need)
    unknown(typeLabel(dty) + " define of " + std::to_string(size) + " bytes is too short for this number's " +
            std::to_string(need) + ", and how the client truncates a number is not documented");
  size_t at = 0;
  if (dty == SQLT_VNU) out[at++] = static_cast<uint8_t>(bytes.size());
  std::memcpy(out + at, bytes.data(), bytes.size());
  FetchOutcome r;
  r.originalLength = r.returnedLength = static_cast<ub4>(need);
  return r;
}

FetchOutcome putNumber(const Decimal& value, ub2 dty, uint8_t* out, sb4 size) {
  switch (familyOf(dty)) {
    case Family::Integer: return putInteger(value, dty == SQLT_INT, out, size);
    case Family::Floating: return putFloating(value, dty, out, size);
    case Family::OracleNumber: return putOracleNumber(value, dty, out, size);
    default: break;
  }
  unknown("putNumber called for " + typeLabel(dty));
}

// ---- fetch: dates ---------------------------------------------------------------

// SQLT_DAT, 7 bytes: century + 100, year of the century + 100, month, day,
// hour + 1, minute + 1, second + 1 (OCI Programmer's Guide, Data Types,
// External Data Types, "DATE").
std::array<uint8_t, 7> dateBytes(const rs::DateParts& p) {
  return {static_cast<uint8_t>(p.year / 100 + 100), static_cast<uint8_t>(p.year % 100 + 100),
          static_cast<uint8_t>(p.month),           static_cast<uint8_t>(p.day),
          static_cast<uint8_t>(p.hour + 1),        static_cast<uint8_t>(p.minute + 1),
          static_cast<uint8_t>(p.second + 1)};
}

FetchOutcome putDate(const rs::DateParts& p, uint8_t* out, sb4 size) {
  if (size < 7) unknown("a SQLT_DAT define of " + std::to_string(size) + " bytes: a DATE is 7 bytes");
  const auto b = dateBytes(p);
  std::memcpy(out, b.data(), b.size());
  FetchOutcome r;
  r.originalLength = r.returnedLength = 7;
  return r;
}

double daysOf(const rs::DateParts& p) {
  rs::DateParts whole = p;
  whole.millisecond = 0;
  return rs::TDateTime::fromParts(whole).days();
}

std::string hexOf(const std::vector<uint8_t>& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 0x0F];
  }
  return s;
}

}  // namespace

// ---- server values ----------------------------------------------------------

ServerValue ServerValue::ofNumber(Decimal d) {
  ServerValue v;
  v.kind = Kind::Number;
  v.number = std::move(d);
  return v;
}
ServerValue ServerValue::ofDate(const rs::DateParts& p) {
  ServerValue v;
  v.kind = Kind::Date;
  v.date = p;
  return v;
}
ServerValue ServerValue::ofText(std::string utf8) {
  ServerValue v;
  v.kind = Kind::Text;
  v.text = std::move(utf8);
  return v;
}
ServerValue ServerValue::ofBytes(std::vector<uint8_t> b) {
  ServerValue v;
  v.kind = Kind::Bytes;
  v.bytes = std::move(b);
  return v;
}

ServerValue serverValueOf(const rs::db::Cell& cell, rs::db::FieldType type) {
  if (std::holds_alternative<std::monostate>(cell)) return ServerValue::null();
  if (type == rs::db::FieldType::DateTime) {
    double days = 0;
    if (const auto* i = std::get_if<int64_t>(&cell))
      days = static_cast<double>(*i);
    else if (const auto* d = std::get_if<double>(&cell))
      days = *d;
    else
      unknown("a DateTime column holds a cell that is neither a number nor null");
    rs::DateParts p = rs::TDateTime(days).parts();
    // DATE holds whole seconds: the day count's fraction of a second rounds.
    const bool up = p.millisecond >= 500;
    p.millisecond = 0;
    if (up) {
      int seconds = p.hour * 3600 + p.minute * 60 + p.second + 1;
      if (seconds == 86400) {
        p = rs::TDateTime(rs::TDateTime::fromDate(p.year, p.month, p.day).days() + 1).parts();
        seconds = 0;
      }
      p.hour = seconds / 3600;
      p.minute = seconds / 60 % 60;
      p.second = seconds % 60;
    }
    return ServerValue::ofDate(p);
  }
  if (const auto* i = std::get_if<int64_t>(&cell)) return ServerValue::ofNumber(Decimal::fromInt(*i));
  if (const auto* d = std::get_if<double>(&cell)) {
    if (!std::isfinite(*d)) unknown("the embedded engine holds a non-finite number, which a NUMBER cannot be");
    return ServerValue::ofNumber(Decimal::fromShortestDouble(*d));
  }
  if (const auto* s = std::get_if<std::string>(&cell)) return ServerValue::ofText(*s);
  return ServerValue::ofBytes(std::get<rs::db::Blob>(cell));
}

sb2 indicatorOf(const FetchOutcome& outcome) {
  if (outcome.null) return -1;
  if (outcome.returnCode != kTruncatedCode) return 0;
  if (outcome.originalLength > static_cast<ub4>(std::numeric_limits<sb2>::max())) return -2;
  return static_cast<sb2>(outcome.originalLength);
}

// ---- fetch ------------------------------------------------------------------------

FetchOutcome convertForFetch(const ServerValue& value, ub2 dty, void* buffer, sb4 size,
                             std::string_view nlsDateFormat, std::optional<double> today) {
  const Family family = familyOf(dty);
  if (family == Family::Unknown) unknown(typeLabel(dty) + " is not an external type this client converts");
  if (family == Family::Locator)
    unknown("a SQLT_BLOB define receives a LOB locator, which the statement hands out, not a converted value");
  // A null leaves the buffer as it is (OCI Programmer's Guide, "Indicator
  // Variables": -1, the value of the output variable is unchanged).
  if (value.kind == ServerValue::Kind::Null) {
    FetchOutcome r;
    r.null = true;
    return r;
  }
  if (size < 0) unknown("a define buffer of negative size " + std::to_string(size));
  auto* out = static_cast<uint8_t*>(buffer);

  switch (value.kind) {
    case ServerValue::Kind::Number:
      switch (family) {
        // Oracle's text of a number without a format, as TO_CHAR(n) gives it
        // (OCI Programmer's Guide, "Data Conversions": NUMBER to the
        // character types; SQL Language Reference, "TO_CHAR (number)").
        case Family::Character: return putText(rs::db::embedded::oracleNumberText(value.number), dty, out, size);
        case Family::Integer:
        case Family::Floating:
        case Family::OracleNumber: return putNumber(value.number, dty, out, size);
        default: inconsistent(expectedName(family), "NUMBER");
      }
    case ServerValue::Kind::Date:
      switch (family) {
        case Family::Date: return putDate(value.date, out, size);
        // A DATE converted to a character string comes in the session's
        // default date format (OCI Programmer's Guide, Data Types, External
        // Data Types, "DATE").
        case Family::Character:
          return putText(rs::db::embedded::formatDate(daysOf(value.date), nlsDateFormat), dty, out, size);
        default: inconsistent(expectedName(family), "DATE");
      }
    case ServerValue::Kind::Text:
      // Oracle keeps no zero-length character values: an empty text is a
      // null whatever it is fetched as (SQL Language Reference, Basic
      // Elements, "Nulls").
      if (value.text.empty()) {
        FetchOutcome r;
        r.null = true;
        return r;
      }
      switch (family) {
        case Family::Character: return putText(value.text, dty, out, size);
        // Character data fetched as a number must be a valid number
        // (OCI Programmer's Guide, "Data Conversions", note on output to the
        // numeric types); Oracle reads it as TO_NUMBER does, and anything
        // else is ORA-01722.
        case Family::Integer:
        case Family::Floating:
        case Family::OracleNumber:
          return putNumber(rs::db::embedded::parseOracleNumber(value.text), dty, out, size);
        // Character data as a DATE is read in the session's date format
        // ("Data Conversions", note on the DATE character format), with
        // TO_DATE's errors (ORA-01861, ORA-01843, ...).
        case Family::Date: {
          const double days = rs::db::embedded::parseDate(
              value.text, nlsDateFormat, today.value_or(rs::TDateTime::now().dateOnly().days()));
          return putDate(rs::TDateTime(days).parts(), out, size);
        }
        default:
          unknown("fetching character data as " + typeLabel(dty) +
                  " (a hexadecimal reading) is not implemented: the rule was not found in the documentation");
      }
    case ServerValue::Kind::Bytes:
      switch (family) {
        // RAW to a character type: two hexadecimal digits per byte (SQL
        // Language Reference, "RAWTOHEX"; OCI Programmer's Guide, "Data
        // Conversions", RAW to the character types returned in hex format).
        case Family::Character: return putText(hexOf(value.bytes), dty, out, size);
        // SQLT_BIN, SQLT_LBI: the bytes, truncated as character data is
        // (OCI Programmer's Guide, Data Types, External Data Types, "RAW",
        // "LONG RAW"; "OCIDefineByPos()").
        case Family::Binary: {
          FetchOutcome r;
          if (value.bytes.empty()) {  // Oracle keeps no empty RAW: a null
            r.null = true;
            return r;
          }
          const size_t n = std::min(value.bytes.size(), static_cast<size_t>(size));
          std::memcpy(out, value.bytes.data(), n);
          r.originalLength = static_cast<ub4>(value.bytes.size());
          r.returnedLength = static_cast<ub4>(n);
          r.returnCode = n < value.bytes.size() ? kTruncatedCode : 0;
          return r;
        }
        default: inconsistent(expectedName(family), "BINARY");
      }
    case ServerValue::Kind::Null: break;
  }
  unknown("unreachable: server value kind");
}

// ---- bind -----------------------------------------------------------------------

namespace {

// A number bound as NUMBER bytes, as the embedded engine takes it: a whole
// number within 64 bits as an integer, otherwise a double when the double
// holds exactly this decimal; a decimal no double holds fails loudly (the
// engine has no other kind of number).
Value numberValue(const Decimal& d) {
  if (d.isZero()) return Value::int64(0);
  if (d.exponent >= static_cast<int>(d.digits.size()) && d.exponent <= 19) {
    uint64_t magnitude = 0;
    bool fits = true;
    for (int i = 0; i < d.exponent && fits; ++i) {
      const unsigned digit = i < static_cast<int>(d.digits.size()) ? d.digits[i] - '0' : 0;
      if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) fits = false;
      magnitude = magnitude * 10 + digit;
    }
    const uint64_t limit = uint64_t{1} << 63;
    if (fits && (d.negative ? magnitude <= limit : magnitude < limit))
      return Value::int64(d.negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude));
  }
  const double v = d.toDouble();
  const Decimal back = Decimal::fromShortestDouble(v);
  if (back.negative != d.negative || back.digits != d.digits || back.exponent != d.exponent)
    unknown("the bound number " + rs::db::embedded::oracleNumberText(d) +
            " is neither a 64-bit integer nor a double, the embedded engine's kinds of number");
  return Value::dbl(v);
}

template <typename T>
T readScalar(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

Value textValue(std::string_view text) {
  // A zero-length character value is a null (SQL Language Reference, Basic
  // Elements, "Nulls").
  if (text.empty()) return Value::null();
  // The client's character set is AL32UTF8. What the client does with bytes
  // that are not UTF-8 (replace, pass on, refuse) is not documented.
  if (!isValidUtf8(text)) unknown("bound text is not valid UTF-8, and what the client does with it is not documented");
  return Value::unicodeString(std::string(text));
}

}  // namespace

Value convertBind(ub2 dty, const void* value, ub4 length, sb2 indicator) {
  // Input indicators (OCI Programmer's Guide, OCI Programming Basics,
  // "Indicator Variables"): -1 binds a null whatever the value holds, 0 or
  // more binds the value.
  if (indicator == -1) return Value::null();
  if (indicator < -1) unknown("bind indicator " + std::to_string(indicator) + ": inputs take -1 (null) or 0 and up");
  const Family family = familyOf(dty);
  if (family == Family::Unknown) unknown(typeLabel(dty) + " is not an external type this client converts");
  if (family == Family::Locator)
    unknown("a SQLT_BLOB bind passes a LOB locator, which the statement code handles, not a value");
  if (value == nullptr && length > 0) unknown("a bind of " + std::to_string(length) + " bytes at a null address");
  const auto* in = static_cast<const uint8_t*>(value);
  const auto chars = [&](size_t from, size_t n) {
    return std::string_view(reinterpret_cast<const char*>(in) + from, n);
  };

  switch (dty) {
    // VARCHAR2, LONG, CHAR: `length` bytes of characters, blanks included
    // (OCI Programmer's Guide, Data Types, External Data Types, "VARCHAR2",
    // "LONG", "CHAR").
    case SQLT_CHR:
    case SQLT_LNG:
    case SQLT_AFC: return length == 0 ? Value::null() : textValue(chars(0, length));
    // STRING: the characters up to the null terminator, which must lie
    // within the bound length ("STRING"); without one, ORA-01480.
    case SQLT_STR: {
      if (length == 0) return Value::null();
      const void* nul = std::memchr(in, 0, length);
      if (nul == nullptr) throw DatabaseError("ORA-01480", "trailing null missing from STR bind value");
      return textValue(chars(0, static_cast<size_t>(static_cast<const uint8_t*>(nul) - in)));
    }
    // VARCHAR: a 2-byte length, then the characters; the bound length counts
    // the two length bytes ("VARCHAR").
    case SQLT_VCS: {
      if (length < 2) unknown("a SQLT_VCS bind of " + std::to_string(length) + " bytes has no 2-byte length");
      const auto n = readScalar<uint16_t>(in);
      if (n > length - 2)
        unknown("a SQLT_VCS bind says " + std::to_string(n) + " characters bytes in a buffer of " +
                std::to_string(length));
      return textValue(chars(2, n));
    }
    // INTEGER, UNSIGNED: 1, 2, 4 or 8 bytes in host byte order ("INTEGER",
    // "UNSIGNED").
    case SQLT_INT:
      switch (length) {
        case 1: return Value::int64(readScalar<int8_t>(in));
        case 2: return Value::int64(readScalar<int16_t>(in));
        case 4: return Value::int64(readScalar<int32_t>(in));
        case 8: return Value::int64(readScalar<int64_t>(in));
        default: break;
      }
      unknown("SQLT_INT of " + std::to_string(length) + " bytes: the client's integers are 1, 2, 4 or 8 bytes");
    case SQLT_UIN:
      switch (length) {
        case 1: return Value::int64(readScalar<uint8_t>(in));
        case 2: return Value::int64(readScalar<uint16_t>(in));
        case 4: return Value::int64(readScalar<uint32_t>(in));
        case 8: {
          const auto v = readScalar<uint64_t>(in);
          if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            unknown("the unsigned value " + std::to_string(v) + " exceeds the embedded engine's 64-bit integers");
          return Value::int64(static_cast<int64_t>(v));
        }
        default: break;
      }
      unknown("SQLT_UIN of " + std::to_string(length) + " bytes: the client's integers are 1, 2, 4 or 8 bytes");
    // FLOAT of 4 or 8 bytes, BINARY_FLOAT (4), BINARY_DOUBLE (8): the host's
    // floating point ("FLOAT", "BINARY_FLOAT", "BINARY_DOUBLE").
    case SQLT_FLT:
    case SQLT_BFLOAT:
    case SQLT_BDOUBLE: {
      double v;
      if (length == 4 && dty != SQLT_BDOUBLE)
        v = readScalar<float>(in);
      else if (length == 8 && dty != SQLT_BFLOAT)
        v = readScalar<double>(in);
      else
        unknown(typeLabel(dty) + " of " + std::to_string(length) +
                " bytes: floats are 4 bytes, doubles 8 (SQLT_FLT either)");
      // A NUMBER holds no NaN or infinity; the binary types do, but the
      // embedded engine's numbers are NUMBERs.
      if (!std::isfinite(v)) unknown("a bound " + typeLabel(dty) + " that is not finite has no NUMBER value");
      return Value::dbl(v);
    }
    // DATE: the 7 bytes ("DATE"). Oracle does no consistency or range check
    // on them; the embedded engine cannot hold an impossible date, nor one
    // before year 1, so those fail here, loudly.
    case SQLT_DAT: {
      if (length != 7) unknown("a SQLT_DAT bind of " + std::to_string(length) + " bytes: a DATE is 7 bytes");
      rs::DateParts p;
      p.year = (in[0] - 100) * 100 + (in[1] - 100);
      p.month = in[2];
      p.day = in[3];
      p.hour = in[4] - 1;
      p.minute = in[5] - 1;
      p.second = in[6] - 1;
      p.millisecond = 0;
      const bool valid = in[0] >= 100 && in[1] >= 100 && in[1] <= 199 && p.year >= 1 &&
                         rs::isValidDate(p.year, p.month, p.day) && p.hour >= 0 && p.hour <= 23 &&
                         p.minute >= 0 && p.minute <= 59 && p.second >= 0 && p.second <= 59;
      if (!valid) {
        std::string bytes;
        for (ub4 i = 0; i < 7; ++i) {
          if (i > 0) bytes += ' ';
          bytes += std::to_string(in[i]);
        }
        unknown("the DATE bytes " + bytes +
                " are not a date from year 1 to 9999 (Oracle stores them unchecked; the embedded engine cannot)");
      }
      return Value::date(rs::TDateTime::fromParts(p));
    }
    // VARNUM: a length byte, then that many NUMBER bytes ("VARNUM"); NUMBER:
    // the bound length is the NUMBER's ("NUMBER").
    case SQLT_VNU: {
      if (length < 2) unknown("a SQLT_VNU bind of " + std::to_string(length) + " bytes holds no number");
      const ub4 n = in[0];
      if (n == 0 || n > length - 1)
        unknown("a SQLT_VNU length byte of " + std::to_string(n) + " in a bind of " + std::to_string(length) +
                " bytes");
      return numberValue(decodeOracleNumber(in + 1, n));
    }
    case SQLT_NUM: return numberValue(decodeOracleNumber(in, length));
    // RAW, LONG RAW: the bytes ("RAW", "LONG RAW"); none is a null.
    case SQLT_BIN:
    case SQLT_LBI:
      if (length == 0) return Value::null();
      return Value::blob(rs::db::Blob(in, in + length));
    default: break;
  }
  unknown("unreachable: bind of " + typeLabel(dty));
}

}  // namespace rs::oci_standin
