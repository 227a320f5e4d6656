#include "db/embedded/number_operators.h"

#include <optional>
#include <string>

#include "db/database_error.h"
#include "db/embedded/decimal_arithmetic.h"
#include "db/embedded/sqlite_handles.h"

namespace rs::db::embedded {

namespace {

// An operand as the NUMBER it stands for: a double is the shortest decimal
// that reads back as it, text is read as TO_NUMBER reads it.
std::optional<Decimal> operand(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_INTEGER: return Decimal::fromInt(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return Decimal::fromShortestDouble(sqlite3_value_double(v));
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
      const std::string_view text(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(v)));
      if (text.empty()) return std::nullopt;  // '' is NULL
      return parseOracleNumber(text);
    }
    default: throw DatabaseError("ORA-01722", "invalid number");
  }
}

void result(sqlite3_context* ctx, const Decimal& d, bool exact) {
  if (d.isZero()) return sqlite3_result_int64(ctx, 0);
  if (d.exponent >= static_cast<int>(d.digits.size()) && d.exponent <= 18) {
    sqlite3_int64 v = 0;
    for (char c : d.digits) v = v * 10 + (c - '0');
    for (int k = static_cast<int>(d.digits.size()); k < d.exponent; ++k) v *= 10;
    return sqlite3_result_int64(ctx, d.negative ? -v : v);
  }
  if (exact && !heldByDouble(d)) {
    const std::string text = oracleNumberText(d);
    return sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  sqlite3_result_double(ctx, d.toDouble());
}

// Whole numbers that fit stay in 64-bit integers, as SQLite keeps them.
std::optional<sqlite3_int64> integerResult(char op, sqlite3_int64 a, sqlite3_int64 b) {
  sqlite3_int64 r = 0;
  switch (op) {
    case '+': if (__builtin_add_overflow(a, b, &r)) return std::nullopt; return r;
    case '-': if (__builtin_sub_overflow(a, b, &r)) return std::nullopt; return r;
    case '*': if (__builtin_mul_overflow(a, b, &r)) return std::nullopt; return r;
    default: return std::nullopt;
  }
}

template <char Op>
void operate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  try {
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
      if (auto r = integerResult(Op, sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1])))
        return sqlite3_result_int64(ctx, *r);
    }
    const auto a = operand(argv[0]);
    const auto b = operand(argv[1]);
    if (!a || !b) return sqlite3_result_null(ctx);
    const bool exact = argc > 2 && sqlite3_value_int(argv[2]) != 0;
    switch (Op) {
      case '+': return result(ctx, decimalAdd(*a, *b), exact);
      case '-': return result(ctx, decimalSubtract(*a, *b), exact);
      case '*': return result(ctx, decimalMultiply(*a, *b), exact);
      default: return result(ctx, decimalDivide(*a, *b), exact);
    }
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

}  // namespace

void registerNumberOperators(sqlite3* db) {
  constexpr int kPure = SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC;
  struct Operator {
    const char* name;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
  };
  static constexpr Operator kOperators[] = {
      {"RS_ADD", operate<'+'>}, {"RS_SUB", operate<'-'>}, {"RS_MUL", operate<'*'>}, {"RS_DIV", operate<'/'>}};
  for (const Operator& o : kOperators)
    for (int arguments : {2, 3})
      if (sqlite3_create_function_v2(db, o.name, arguments, kPure, nullptr, o.fn, nullptr, nullptr, nullptr) !=
          SQLITE_OK)
        throw sqliteError(db);
}

}  // namespace rs::db::embedded
