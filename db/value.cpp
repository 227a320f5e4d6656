#include "db/value.h"

#include <cmath>

#include "base/errors.h"

namespace rs::db {

#define RS_VALUE_FACTORY(fn, code, param, expr) \
  Value Value::fn(param) {                      \
    Value v;                                    \
    v.type_ = VarType::code;                    \
    v.data_ = expr;                             \
    return v;                                   \
  }

Value Value::null() {
  Value v;
  v.type_ = VarType::Null;
  return v;
}
RS_VALUE_FACTORY(smallInt, SmallInt, int16_t x, int64_t{x})
RS_VALUE_FACTORY(integer, Integer, int32_t x, int64_t{x})
RS_VALUE_FACTORY(single, Single, float x, double{x})
RS_VALUE_FACTORY(dbl, Double, double x, x)
RS_VALUE_FACTORY(currency, Currency, double x, std::round(x * 10000.0) / 10000.0)
RS_VALUE_FACTORY(date, Date, TDateTime x, x.days())
RS_VALUE_FACTORY(boolean, Boolean, bool x, int64_t{x ? 1 : 0})
RS_VALUE_FACTORY(shortInt, ShortInt, int8_t x, int64_t{x})
RS_VALUE_FACTORY(byte, Byte, uint8_t x, int64_t{x})
RS_VALUE_FACTORY(word, Word, uint16_t x, int64_t{x})
RS_VALUE_FACTORY(longWord, LongWord, uint32_t x, int64_t{x})
RS_VALUE_FACTORY(int64, Int64, int64_t x, x)
RS_VALUE_FACTORY(uint64, UInt64, uint64_t x, static_cast<int64_t>(x))
RS_VALUE_FACTORY(ansiString, AnsiString, std::string x, std::move(x))
RS_VALUE_FACTORY(unicodeString, UnicodeString, std::string x, std::move(x))
RS_VALUE_FACTORY(blob, Array, Blob x, std::move(x))
#undef RS_VALUE_FACTORY

int64_t Value::asInt64() const {
  if (auto* i = std::get_if<int64_t>(&data_)) return *i;
  if (auto* d = std::get_if<double>(&data_)) return static_cast<int64_t>(std::llround(*d));
  if (std::holds_alternative<std::monostate>(data_)) return 0;
  throw ConversionError("Could not convert variant to a whole number");
}

double Value::asDouble() const {
  if (auto* d = std::get_if<double>(&data_)) return *d;
  if (auto* i = std::get_if<int64_t>(&data_)) return static_cast<double>(*i);
  if (std::holds_alternative<std::monostate>(data_)) return 0.0;
  throw ConversionError("Could not convert variant to a number");
}

const std::string& Value::asText() const {
  static const std::string empty;
  if (auto* s = std::get_if<std::string>(&data_)) return *s;
  if (std::holds_alternative<std::monostate>(data_)) return empty;
  throw ConversionError("Could not convert variant to text");
}

const Blob& Value::asBlob() const {
  static const Blob empty;
  if (auto* b = std::get_if<Blob>(&data_)) return *b;
  if (std::holds_alternative<std::monostate>(data_)) return empty;
  throw ConversionError("Could not convert variant to bytes");
}

}  // namespace rs::db
