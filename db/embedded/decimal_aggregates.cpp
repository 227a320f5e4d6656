#include "db/embedded/decimal_aggregates.h"

#include <cstdint>
#include <memory>

#include "base/decimal_sum.h"
#include "db/embedded/oracle_formats.h"
#include "db/embedded/sqlite_handles.h"

namespace rs::db::embedded {

namespace {

struct Accumulator {
  int64_t count;
  DecimalSum sum;

  void add(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
      case SQLITE_NULL: return;
      case SQLITE_INTEGER: sum.add(static_cast<int64_t>(sqlite3_value_int64(v))); break;
      case SQLITE_FLOAT: sum.add(sqlite3_value_double(v)); break;
      default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const Decimal d = parseOracleNumber(p ? p : "");
        sum.add(d.negative, d.digits, d.exponent, d.toDouble());
      }
    }
    ++count;
  }
};

// SQLite's aggregate memory is zero-filled (an empty accumulator) but only
// 8-byte aligned, less than a 128-bit integer needs: the state sits at the
// first suitably aligned address inside it.
Accumulator* state(sqlite3_context* ctx, bool create) {
  constexpr size_t kSize = sizeof(Accumulator) + alignof(Accumulator);
  void* raw = sqlite3_aggregate_context(ctx, create ? static_cast<int>(kSize) : 0);
  if (!raw) return nullptr;
  size_t space = kSize;
  return static_cast<Accumulator*>(std::align(alignof(Accumulator), sizeof(Accumulator), raw, space));
}

void step(sqlite3_context* ctx, int, sqlite3_value** argv) {
  try {
    Accumulator* a = state(ctx, true);
    if (!a) return sqlite3_result_error_nomem(ctx);
    a->add(argv[0]);
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

void sumFinal(sqlite3_context* ctx) {
  const Accumulator* a = state(ctx, false);
  if (!a || a->count == 0) return sqlite3_result_null(ctx);
  if (a->sum.isWholeNumber()) return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(a->sum.wholeNumber()));
  sqlite3_result_double(ctx, a->sum.value());
}

void avgFinal(sqlite3_context* ctx) {
  const Accumulator* a = state(ctx, false);
  if (!a || a->count == 0) return sqlite3_result_null(ctx);
  sqlite3_result_double(ctx, a->sum.mean(a->count));
}

}  // namespace

void registerDecimalAggregates(sqlite3* db) {
  constexpr int kPure = SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC;
  if (sqlite3_create_function_v2(db, "RS_SUM", 1, kPure, nullptr, nullptr, step, sumFinal, nullptr) != SQLITE_OK ||
      sqlite3_create_function_v2(db, "RS_AVG", 1, kPure, nullptr, nullptr, step, avgFinal, nullptr) != SQLITE_OK)
    throw sqliteError(db);
}

}  // namespace rs::db::embedded
