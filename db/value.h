#pragma once
// A variant value with the type codes of the ERP's platform. The code decides
// how the value travels: the filter lists accept only some codes (see
// session/clausula_in.h) and reject every other kind, so the code is kept as
// given rather than normalised.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "base/date_time.h"

namespace rs::db {

// The platform's variant type codes. Only those the module can meet are named.
enum class VarType : uint16_t {
  Empty = 0,
  Null = 1,
  SmallInt = 2,   // 16-bit signed
  Integer = 3,    // 32-bit signed
  Single = 4,     // 32-bit floating point
  Double = 5,     // 64-bit floating point
  Currency = 6,   // 64-bit fixed point, four decimals
  Date = 7,       // TDateTime days
  OleStr = 8,
  Boolean = 11,
  ShortInt = 16,  // 8-bit signed
  Byte = 17,      // 8-bit unsigned
  Word = 18,
  LongWord = 19,
  Int64 = 20,
  UInt64 = 21,
  AnsiString = 256,     // 8-bit text
  UnicodeString = 258,  // UTF-16 text
  Array = 0x2000,
};

using Blob = std::vector<uint8_t>;

class Value {
 public:
  Value() = default;  // Empty

  static Value null();
  static Value smallInt(int16_t v);
  static Value integer(int32_t v);
  static Value single(float v);
  static Value dbl(double v);
  static Value currency(double v);  // kept to four decimals
  static Value date(TDateTime v);
  static Value boolean(bool v);
  static Value shortInt(int8_t v);
  static Value byte(uint8_t v);
  static Value word(uint16_t v);
  static Value longWord(uint32_t v);
  static Value int64(int64_t v);
  static Value uint64(uint64_t v);
  static Value ansiString(std::string utf8);     // text held as UTF-8 inside
  static Value unicodeString(std::string utf8);  // text held as UTF-8 inside
  static Value blob(Blob bytes);                 // a binary bind (code: Array of bytes)

  VarType type() const { return type_; }
  bool isNull() const { return type_ == VarType::Null || type_ == VarType::Empty; }
  bool isText() const { return std::holds_alternative<std::string>(data_); }
  bool isBlob() const { return std::holds_alternative<Blob>(data_); }
  bool isInteger() const { return std::holds_alternative<int64_t>(data_); }
  bool isFloat() const { return std::holds_alternative<double>(data_); }

  // Readers convert between numbers; text is not parsed. Reading a null
  // gives 0 / empty. Throw rs::ConversionError when the kinds don't mix.
  int64_t asInt64() const;
  double asDouble() const;
  const std::string& asText() const;
  const Blob& asBlob() const;

  friend bool operator==(const Value&, const Value&) = default;

 private:
  VarType type_ = VarType::Empty;
  std::variant<std::monostate, int64_t, double, std::string, Blob> data_;
};

}  // namespace rs::db
