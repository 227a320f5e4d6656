#include "db/embedded/decimal_aggregates.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

#include "db/embedded/oracle_formats.h"
#include "db/embedded/sqlite_handles.h"

namespace rs::db::embedded {

namespace {

// The exact sum's integer: 128 bits where the compiler has them (some 37
// digits), 64 bits on 32-bit targets (some 18 digits, ample for the weights
// of a plant's report; beyond, the sum is added in long double).
#ifdef __SIZEOF_INT128__
__extension__ typedef __int128 Wide;
constexpr Wide kWideLimit = static_cast<Wide>(1) << 125;  // headroom for one addition
#else
using Wide = int64_t;
constexpr Wide kWideLimit = static_cast<Wide>(1) << 61;
#endif

// Beyond this scale the values are not NUMBER(p,s) of any column: they are
// added in long double.
constexpr int kMaxScale = 40;

bool timesTenPower(Wide& v, int power) {
  for (int k = 0; k < power; ++k) {
    if (v > kWideLimit / 10 || v < -kWideLimit / 10) return false;
    v *= 10;
  }
  return true;
}

// A value as mantissa x 10^-scale.
struct Exact {
  Wide mantissa = 0;
  int scale = 0;
};

bool exactOf(const Decimal& d, Exact& out) {
  // 0.digits x 10^exponent = digits x 10^(exponent - count)
  out = {};
  if (d.isZero()) return true;
  if (d.digits.size() > 17) return false;
  for (char c : d.digits) out.mantissa = out.mantissa * 10 + (c - '0');
  if (d.negative) out.mantissa = -out.mantissa;
  const int power = d.exponent - static_cast<int>(d.digits.size());
  if (power >= 0) return timesTenPower(out.mantissa, power);
  out.scale = -power;
  return out.scale <= kMaxScale;
}

// The fast way for the doubles of NUMBER(p,s) columns: the fewest decimal
// places s (up to 9) at which some integer r gives r / 10^s == v. The
// division of two exactly held integers is correctly rounded, so r x 10^-s
// is a decimal that reads back as v, the shortest in places.
bool shortScaled(double v, Exact& out) {
  static constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  for (int places = 0; places < static_cast<int>(std::size(kPowers)); ++places) {
    const double scaled = v * kPowers[places];
    if (!(std::fabs(scaled) < 9.0e15)) return false;  // integers stay exact below 2^53
    const double r = std::nearbyint(scaled);
    if (r / kPowers[places] == v) {
      out.mantissa = static_cast<int64_t>(r);
      out.scale = places;
      return true;
    }
  }
  return false;
}

std::string wideText(Wide v) {
  if (v == 0) return "0";
  const bool negative = v < 0;
  std::string digits;
  while (v != 0) {
    const int digit = static_cast<int>(v % 10);
    digits.insert(digits.begin(), static_cast<char>('0' + (digit < 0 ? -digit : digit)));
    v /= 10;
  }
  return negative ? "-" + digits : digits;
}

// The double nearest to mantissa x 10^-scale.
double nearestDouble(Wide mantissa, int scale) {
  const std::string text = wideText(mantissa) + "e-" + std::to_string(scale);
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

struct Accumulator {
  bool initialised;  // SQLite hands the state zero-filled
  bool any;
  bool allIntegers;
  bool inexact;  // left the exact range: `approximate` holds the sum
  int64_t count;
  int scale;
  Wide sum;
  long double approximate;

  void leaveExactRange() {
    approximate = static_cast<long double>(sum) / std::pow(10.0L, scale);
    inexact = true;
  }

  void add(sqlite3_value* v) {
    if (!initialised) {
      initialised = true;
      allIntegers = true;
    }
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) return;
    any = true;
    ++count;
    Exact e;
    if (type == SQLITE_INTEGER) {
      e.mantissa = sqlite3_value_int64(v);
      return addExact(e, static_cast<long double>(sqlite3_value_int64(v)));
    }
    allIntegers = false;
    if (type == SQLITE_FLOAT && shortScaled(sqlite3_value_double(v), e))
      return addExact(e, static_cast<long double>(sqlite3_value_double(v)));
    // Text, or a double with more digits than a column's scale holds.
    Decimal d;
    if (type == SQLITE_TEXT) {
      const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
      d = parseOracleNumber(p ? p : "");
    } else {
      d = Decimal::fromShortestDouble(sqlite3_value_double(v));
    }
    if (!exactOf(d, e)) {
      if (!inexact) leaveExactRange();
      approximate += static_cast<long double>(d.toDouble());
      return;
    }
    addExact(e, static_cast<long double>(d.toDouble()));
  }

  void addExact(Exact e, long double value) {
    if (!inexact) {
      if (e.scale > scale) {
        Wide rescaled = sum;
        if (timesTenPower(rescaled, e.scale - scale)) {
          sum = rescaled;
          scale = e.scale;
        } else {
          leaveExactRange();
        }
      }
      if (!inexact && timesTenPower(e.mantissa, scale - e.scale)) {
        sum += e.mantissa;
        if (sum < kWideLimit && sum > -kWideLimit) return;
        sum -= e.mantissa;
      }
      if (!inexact) leaveExactRange();
    }
    approximate += value;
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
  if (!a || !a->any) return sqlite3_result_null(ctx);
  if (a->inexact) return sqlite3_result_double(ctx, static_cast<double>(a->approximate));
  if (a->allIntegers && a->scale == 0 && a->sum <= INT64_MAX && a->sum >= INT64_MIN)
    return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(a->sum));
  sqlite3_result_double(ctx, nearestDouble(a->sum, a->scale));
}

void avgFinal(sqlite3_context* ctx) {
  const Accumulator* a = state(ctx, false);
  if (!a || !a->any) return sqlite3_result_null(ctx);
  if (a->inexact) return sqlite3_result_double(ctx, static_cast<double>(a->approximate / a->count));
  // The quotient to some 36 digits, far more than a double holds.
  Wide sum = a->sum;
  int scale = a->scale;
  while (sum < kWideLimit / 10 && sum > -kWideLimit / 10 && scale < 2 * kMaxScale) {
    sum *= 10;
    ++scale;
  }
  sqlite3_result_double(ctx, nearestDouble(sum / a->count, scale));
}

}  // namespace

void registerDecimalAggregates(sqlite3* db) {
  constexpr int kPure = SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC;
  if (sqlite3_create_function_v2(db, "RS_SUM", 1, kPure, nullptr, nullptr, step, sumFinal, nullptr) != SQLITE_OK ||
      sqlite3_create_function_v2(db, "RS_AVG", 1, kPure, nullptr, nullptr, step, avgFinal, nullptr) != SQLITE_OK)
    throw sqliteError(db);
}

}  // namespace rs::db::embedded
