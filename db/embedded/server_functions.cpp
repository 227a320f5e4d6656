#include "db/embedded/server_functions.h"

#include "db/embedded/decimal_aggregates.h"
#include "db/embedded/number_operators.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/date_time.h"
#include "base/letter_case.h"
#include "base/text_encoding.h"
#include "db/embedded/column_rules.h"
#include "db/embedded/decimal_arithmetic.h"
#include "db/embedded/oracle_formats.h"
#include "db/embedded/session_state.h"
#include "db/embedded/sqlite_handles.h"
#include "db/embedded/text_limits.h"

namespace rs::db::embedded {

namespace {

SessionState& stateOf(sqlite3_context* ctx) { return *static_cast<SessionState*>(sqlite3_user_data(ctx)); }

// ---- UTF-8 ------------------------------------------------------------------

std::u32string decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
      out += 0xFFFD;
      ++i;
      continue;
    }
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out += 0xFFFD;
      ++i;
      continue;
    }
    out += cp;
    i += static_cast<size_t>(len);
  }
  return out;
}

void encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string encode(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t cp : s) encode(cp, out);
  return out;
}

// ---- arguments and results ----------------------------------------------------

// Runs a function's body; an exception becomes the statement's error.
template <typename F>
void guarded(sqlite3_context* ctx, F&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

std::string_view rawText(sqlite3_value* v) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return p ? std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

// A value as Oracle turns it into text: numbers in their plain form, '' is
// NULL, bytes in hexadecimal.
std::optional<std::string> textArg(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_INTEGER: return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return oracleNumberText(sqlite3_value_double(v));
    case SQLITE_BLOB: {
      const auto* p = static_cast<const unsigned char*>(sqlite3_value_blob(v));
      const int n = sqlite3_value_bytes(v);
      if (n == 0) return std::nullopt;
      static const char* hex = "0123456789ABCDEF";
      std::string out;
      for (int i = 0; i < n; ++i) {
        out += hex[p[i] >> 4];
        out += hex[p[i] & 15];
      }
      return out;
    }
    default: {
      std::string_view s = rawText(v);
      if (s.empty()) return std::nullopt;
      return std::string(s);
    }
  }
}

// A value as Oracle turns it into a number: text must be one (ORA-01722).
std::optional<Decimal> numberArg(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_INTEGER: return Decimal::fromInt(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return Decimal::fromDouble(sqlite3_value_double(v));
    case SQLITE_TEXT: {
      std::string_view s = rawText(v);
      if (s.empty()) return std::nullopt;
      return parseOracleNumber(s);
    }
    default: throw DatabaseError("ORA-01722", "invalid number");
  }
}

std::optional<double> doubleArg(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    default: {
      auto d = numberArg(v);
      if (!d) return std::nullopt;
      return d->toDouble();
    }
  }
}

// A whole-number argument (positions, lengths, places): Oracle truncates.
std::optional<long> intArg(sqlite3_value* v) {
  auto d = doubleArg(v);
  if (!d) return std::nullopt;
  double t = std::trunc(*d);
  if (t > 1e9) t = 1e9;
  if (t < -1e9) t = -1e9;
  return static_cast<long>(t);
}

void resultText(sqlite3_context* ctx, const std::string& s) {
  if (s.empty())
    sqlite3_result_null(ctx);  // Oracle has no empty text
  else
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context* ctx, double v) {
  if (v == std::floor(v) && std::fabs(v) < 9.0e15)
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
  else
    sqlite3_result_double(ctx, v);
}

void resultDecimal(sqlite3_context* ctx, const Decimal& d) {
  if (d.isZero()) {
    sqlite3_result_int64(ctx, 0);
  } else if (d.exponent >= static_cast<int>(d.digits.size()) && d.exponent <= 18) {
    std::string s = d.digits + std::string(static_cast<size_t>(d.exponent) - d.digits.size(), '0');
    sqlite3_int64 v = std::stoll(s);
    sqlite3_result_int64(ctx, d.negative ? -v : v);
  } else {
    sqlite3_result_double(ctx, d.toDouble());
  }
}

// ---- session functions ----------------------------------------------------------

void sysdate(sqlite3_context* ctx, int, sqlite3_value**) {
  sqlite3_result_double(ctx, stateOf(ctx).sysdate().days());
}

void user(sqlite3_context* ctx, int, sqlite3_value**) {
  const std::string& u = stateOf(ctx).userName;
  sqlite3_result_text(ctx, u.data(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

void getEmpresa(sqlite3_context* ctx, int, sqlite3_value**) {
  const auto& company = stateOf(ctx).company;
  if (!company) {
    sqlite3_result_null(ctx);
  } else if (std::floor(*company) == *company && std::fabs(*company) < 9e15) {
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(*company));
  } else {
    sqlite3_result_double(ctx, *company);
  }
}

void reformata(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  auto out = reformatTraceabilityCode(rawText(argv[1]));
  if (!out)
    sqlite3_result_null(ctx);
  else
    sqlite3_result_text(ctx, out->data(), static_cast<int>(out->size()), SQLITE_TRANSIENT);
}

// ---- operators ------------------------------------------------------------------

[[noreturn]] void concatenationTooLong() {
  throw DatabaseError("ORA-01489", "result of string concatenation is too long");
}

// a || b || ...: NULL counts as '', and an empty result is NULL.
void concat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    std::string out;
    for (int i = 0; i < argc; ++i) {
      if (auto t = textArg(argv[i])) {
        if (out.size() + t->size() > kMaxSqlTextBytes) concatenationTooLong();
        out += *t;
      }
    }
    resultText(ctx, out);
  });
}

// CHR(n) in AL32UTF8: the character whose bytes are n's (CHR(50089) is
// 'é', C3 A9; CHR(0) is NUL). Oracle leaves the result undefined when the
// bytes are no whole character; here they are refused, as any invalid text,
// so that a lone byte or a surrogate (CHR(15573120), ED A0 80) never
// reaches a value.
void chr(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    auto n = numberArg(argv[0]);
    if (!n) return sqlite3_result_null(ctx);
    const Decimal whole = n->truncated(0);
    std::string bytes;
    if (!whole.negative && whole.exponent <= 10) {
      uint64_t v = 0;
      for (int k = 0; k < whole.exponent; ++k)
        v = v * 10 + (k < static_cast<int>(whole.digits.size()) ? whole.digits[static_cast<size_t>(k)] - '0' : 0);
      for (; v != 0; v >>= 8) bytes.insert(bytes.begin(), static_cast<char>(v & 0xFF));
      if (bytes.empty()) bytes.push_back('\0');
    }
    size_t at = 0;
    const char32_t cp = bytes.empty() || bytes.size() > 4 ? 0xFFFD : decodeUtf8(bytes, at);
    if ((cp == 0xFFFD && bytes != "\xEF\xBF\xBD") || at != bytes.size())
      throw DatabaseError("ORA-29275", "partial multibyte character: CHR(" + oracleNumberText(*n) +
                                           ") is no character of the database character set AL32UTF8");
    sqlite3_result_text(ctx, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  });
}

void like(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    auto text = textArg(argv[0]);
    auto pattern = textArg(argv[1]);
    std::optional<char32_t> escape;
    if (argc > 2) {
      auto e = textArg(argv[2]);
      if (!e) return sqlite3_result_null(ctx);
      std::u32string ec = decode(*e);
      if (ec.size() != 1) throw DatabaseError("ORA-01425", "escape character must be character string of length 1");
      escape = ec[0];
    }
    if (!text || !pattern) return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, oracleLike(*text, *pattern, escape) ? 1 : 0);
  });
}

// ---- conversions ----------------------------------------------------------------

// TO_CHAR of a number, text, or (by its format) a date.
void toChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    if (argc == 1) {
      if (auto t = textArg(argv[0])) return resultText(ctx, *t);
      return sqlite3_result_null(ctx);
    }
    auto fmt = textArg(argv[1]);
    if (!fmt) return sqlite3_result_null(ctx);
    if (looksLikeDateFormat(*fmt)) {
      auto days = doubleArg(argv[0]);
      if (!days) return sqlite3_result_null(ctx);
      return resultText(ctx, formatDate(*days, *fmt));
    }
    auto number = numberArg(argv[0]);
    if (!number) return sqlite3_result_null(ctx);
    resultText(ctx, formatNumber(*number, *fmt));
  });
}

// TO_CHAR of a date; without a format in the session's date format.
void toCharDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    auto days = doubleArg(argv[0]);
    if (!days) return sqlite3_result_null(ctx);
    std::optional<std::string> fmt = argc > 1 ? textArg(argv[1]) : stateOf(ctx).nlsDateFormat;
    if (!fmt) return sqlite3_result_null(ctx);
    resultText(ctx, formatDate(*days, *fmt));
  });
}

// ROWID: the row's address as Oracle writes it, 18 characters of its
// base-64 alphabet: data object number (6), file (3), block (6), row in
// the block (3). Here the object number comes from the table's name and
// the block from SQLite's rowid; the text is the row's and the table's.
void rowId(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    auto table = textArg(argv[0]);
    if (!table || sqlite3_value_type(argv[1]) != SQLITE_INTEGER) return sqlite3_result_null(ctx);
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    auto put = [](std::string& out, uint64_t v, int width) {
      for (int i = width - 1; i >= 0; --i) out += kDigits[(v >> (6 * i)) & 63];
    };
    uint64_t object = 1469598103934665603ull;  // FNV-1a of the table's name
    for (unsigned char c : *table) object = (object ^ c) * 1099511628211ull;
    const auto row = static_cast<uint64_t>(sqlite3_value_int64(argv[1]));
    std::string out;
    put(out, object & 0xFFFFFFFFFull, 6);
    put(out, 1, 3);
    put(out, row >> 12, 6);
    put(out, row & 0xFFF, 3);
    resultText(ctx, out);
  });
}

// RS_TO_NUMBER(x [, exact]): with `exact`, a number no double holds comes
// back as its text (number_operators.h).
void toNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    auto d = numberArg(argv[0]);
    if (!d) return sqlite3_result_null(ctx);
    if (argc > 1 && sqlite3_value_int(argv[1]) != 0 && !heldByDouble(*d)) return resultText(ctx, oracleNumberText(*d));
    resultDecimal(ctx, *d);
  });
}

// TO_DATE(text [, format]); without a format in the session's date format.
void toDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    auto text = textArg(argv[0]);
    if (!text) return sqlite3_result_null(ctx);
    std::optional<std::string> fmt = argc > 1 ? textArg(argv[1]) : stateOf(ctx).nlsDateFormat;
    if (!fmt) return sqlite3_result_null(ctx);
    SessionState& st = stateOf(ctx);
    sqlite3_result_double(ctx, parseDate(*text, *fmt, st.sysdate().days()));
  });
}

// The implicit conversion where a statement compares or stores text as a
// date: a date stays as it is, text is read in the session's date format.
void asDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    switch (sqlite3_value_type(argv[0])) {
      case SQLITE_NULL: return sqlite3_result_null(ctx);
      case SQLITE_INTEGER:
      case SQLITE_FLOAT: return sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
      default: {
        auto text = textArg(argv[0]);
        if (!text) return sqlite3_result_null(ctx);
        SessionState& st = stateOf(ctx);
        sqlite3_result_double(ctx, parseDate(*text, st.nlsDateFormat, st.sysdate().days()));
      }
    }
  });
}

// ---- numbers ----------------------------------------------------------------------

template <bool Round>
void roundOrTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    auto x = numberArg(argv[0]);
    std::optional<long> places = argc > 1 ? intArg(argv[1]) : std::optional<long>(0);
    if (!x || !places) return sqlite3_result_null(ctx);
    const int p = static_cast<int>(std::clamp<long>(*places, -400, 400));
    resultDecimal(ctx, Round ? x->rounded(p) : x->truncated(p));
  });
}

void mod(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
      const sqlite3_int64 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
      if (b == 0) return sqlite3_result_int64(ctx, a);
      if (b == -1) return sqlite3_result_int64(ctx, 0);
      return sqlite3_result_int64(ctx, a % b);
    }
    auto a = doubleArg(argv[0]);
    auto b = doubleArg(argv[1]);
    if (!a || !b) return sqlite3_result_null(ctx);
    if (*b == 0) return resultNumber(ctx, *a);  // Oracle: MOD(a, 0) = a
    resultNumber(ctx, std::fmod(*a, *b));
  });
}

void sign(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    auto a = doubleArg(argv[0]);
    if (!a) return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, *a > 0 ? 1 : *a < 0 ? -1 : 0);
  });
}

// ---- dates ------------------------------------------------------------------------

void truncDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    auto days = doubleArg(argv[0]);
    std::optional<std::string> fmt = argc > 1 ? textArg(argv[1]) : std::optional<std::string>("DD");
    if (!days || !fmt) return sqlite3_result_null(ctx);
    std::string f = oracleUpper(*fmt);
    const double day = std::floor(*days);
    if (f == "DD" || f == "DDD" || f == "J") return sqlite3_result_double(ctx, day);
    const DateParts p = TDateTime(day).parts();
    if (f == "MM" || f == "MON" || f == "MONTH" || f == "RM")
      return sqlite3_result_double(ctx, TDateTime::fromDate(p.year, p.month, 1).days());
    if (f == "YYYY" || f == "YYY" || f == "YY" || f == "Y" || f == "YEAR" || f == "SYYYY" || f == "RRRR" || f == "RR")
      return sqlite3_result_double(ctx, TDateTime::fromDate(p.year, 1, 1).days());
    if (f == "HH" || f == "HH12" || f == "HH24")
      return sqlite3_result_double(ctx, std::floor(*days * 24 + 1e-7) / 24);
    if (f == "MI") return sqlite3_result_double(ctx, std::floor(*days * 1440 + 1e-7) / 1440);
    throw DatabaseError("ORA-01821", "date format not recognized");
  });
}

int daysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return kDays[m - 1];
}

void addMonths(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    auto days = doubleArg(argv[0]);
    auto n = intArg(argv[1]);
    if (!days || !n) return sqlite3_result_null(ctx);
    const double day = std::floor(*days);
    const DateParts p = TDateTime(day).parts();
    long total = static_cast<long>(p.year) * 12 + (p.month - 1) + *n;
    const int y = static_cast<int>(total / 12), m = static_cast<int>(total % 12) + 1;
    if (y < 1 || y > 9999) throw DatabaseError("ORA-01841", "(full) year must be between -4713 and +9999, and not be 0");
    // The last day of a month goes to the last day of the new one.
    int d = (p.day == daysInMonth(p.year, p.month)) ? daysInMonth(y, m) : std::min(p.day, daysInMonth(y, m));
    sqlite3_result_double(ctx, TDateTime::fromDate(y, m, d).days() + (*days - day));
  });
}

void lastDay(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    auto days = doubleArg(argv[0]);
    if (!days) return sqlite3_result_null(ctx);
    const double day = std::floor(*days);
    const DateParts p = TDateTime(day).parts();
    sqlite3_result_double(ctx, TDateTime::fromDate(p.year, p.month, daysInMonth(p.year, p.month)).days() + (*days - day));
  });
}

// ---- text -------------------------------------------------------------------------

void upperFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    auto t = textArg(argv[0]);
    if (!t) return sqlite3_result_null(ctx);
    resultText(ctx, oracleUpper(*t));
  });
}

void lowerFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    auto t = textArg(argv[0]);
    if (!t) return sqlite3_result_null(ctx);
    resultText(ctx, oracleLower(*t));
  });
}

void replaceFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    auto s = textArg(argv[0]);
    if (!s) return sqlite3_result_null(ctx);
    auto from = textArg(argv[1]);
    std::string to = argc > 2 ? textArg(argv[2]).value_or("") : "";
    if (!from) return resultText(ctx, *s);
    std::string out;
    size_t pos = 0;
    for (;;) {
      size_t hit = s->find(*from, pos);
      if (hit == std::string::npos) break;
      if (out.size() + (hit - pos) + to.size() > kMaxSqlTextBytes) concatenationTooLong();
      out.append(*s, pos, hit - pos);
      out += to;
      pos = hit + from->size();
    }
    if (out.size() + (s->size() - pos) > kMaxSqlTextBytes) concatenationTooLong();
    out.append(*s, pos, std::string::npos);
    resultText(ctx, out);
  });
}

void substrFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    auto s = textArg(argv[0]);
    auto pos = intArg(argv[1]);
    std::optional<long> len = argc > 2 ? intArg(argv[2]) : std::optional<long>(1000000000L);
    if (!s || !pos || !len || *len < 1) return sqlite3_result_null(ctx);
    std::u32string c = decode(*s);
    const long n = static_cast<long>(c.size());
    long start = *pos == 0 ? 1 : *pos;
    if (start < 0) start = n + start + 1;
    if (start < 1 || start > n) return sqlite3_result_null(ctx);
    const long count = std::min(*len, n - start + 1);
    resultText(ctx, encode(std::u32string_view(c).substr(static_cast<size_t>(start - 1), static_cast<size_t>(count))));
  });
}

void lengthFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    auto s = textArg(argv[0]);
    if (!s) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(decode(*s).size()));
  });
}

// TRIM (blanks, both ends), LTRIM and RTRIM (a set of characters, blank by default).
template <bool Left, bool Right>
void trimFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    auto s = textArg(argv[0]);
    std::optional<std::string> set = argc > 1 ? textArg(argv[1]) : std::optional<std::string>(" ");
    if (!s || !set) return sqlite3_result_null(ctx);
    std::u32string c = decode(*s), chars = decode(*set);
    size_t b = 0, e = c.size();
    if (Left)
      while (b < e && chars.find(c[b]) != std::u32string::npos) ++b;
    if (Right)
      while (e > b && chars.find(c[e - 1]) != std::u32string::npos) --e;
    resultText(ctx, encode(std::u32string_view(c).substr(b, e - b)));
  });
}

template <bool Left>
void padFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    auto s = textArg(argv[0]);
    auto n = intArg(argv[1]);
    std::optional<std::string> pad = argc > 2 ? textArg(argv[2]) : std::optional<std::string>(" ");
    if (!s || !n || !pad || *n < 1) return sqlite3_result_null(ctx);
    // n characters, but no more than SQL's text limit: Oracle returns the
    // first kMaxSqlTextBytes bytes' whole characters.
    const std::u32string c = decode(*s), p = decode(*pad);
    const size_t want = static_cast<size_t>(*n);
    const size_t fillCount = c.size() >= want ? 0 : want - c.size();
    std::string out;
    bool room = true;
    auto put = [&](char32_t cp) {
      std::string one;
      encode(cp, one);
      room = out.size() + one.size() <= kMaxSqlTextBytes;
      if (room) out += one;
      return room;
    };
    if (Left)
      for (size_t k = 0; k < fillCount && put(p[k % p.size()]); ++k) {}
    for (size_t k = 0; room && k < std::min(c.size(), want) && put(c[k]); ++k) {}
    if (!Left)
      for (size_t k = 0; room && k < fillCount && put(p[k % p.size()]); ++k) {}
    resultText(ctx, out);
  });
}

void instrFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    auto s = textArg(argv[0]);
    auto sub = textArg(argv[1]);
    std::optional<long> pos = argc > 2 ? intArg(argv[2]) : std::optional<long>(1);
    std::optional<long> occ = argc > 3 ? intArg(argv[3]) : std::optional<long>(1);
    if (!s || !sub || !pos || !occ) return sqlite3_result_null(ctx);
    if (*occ < 1) throw DatabaseError("ORA-01428", "argument '" + std::to_string(*occ) + "' is out of range");
    if (*pos == 0) return sqlite3_result_int(ctx, 0);
    std::u32string c = decode(*s), f = decode(*sub);
    const long n = static_cast<long>(c.size()), m = static_cast<long>(f.size());
    long found = 0;
    if (*pos > 0) {
      for (long i = *pos - 1; i + m <= n; ++i)
        if (c.compare(static_cast<size_t>(i), static_cast<size_t>(m), f) == 0 && ++found == *occ)
          return sqlite3_result_int64(ctx, i + 1);
    } else {
      for (long i = std::min(n + *pos, n - m); i >= 0; --i)
        if (c.compare(static_cast<size_t>(i), static_cast<size_t>(m), f) == 0 && ++found == *occ)
          return sqlite3_result_int64(ctx, i + 1);
    }
    sqlite3_result_int(ctx, 0);
  });
}

void add(sqlite3* db, const char* name, int args, void (*fn)(sqlite3_context*, int, sqlite3_value**),
         SessionState* state, int flags) {
  if (sqlite3_create_function_v2(db, name, args, SQLITE_UTF8 | flags, state, fn, nullptr, nullptr, nullptr) !=
      SQLITE_OK)
    throw sqliteError(db);
}

}  // namespace

std::optional<std::string> reformatTraceabilityCode(std::optional<std::string_view> code) {
  if (!code) return std::nullopt;
  std::string digits;
  for (char c : *code)
    if (c >= '0' && c <= '9') digits += c;
  // Oracle has no empty text.
  if (digits.empty()) return std::nullopt;
  return digits;
}

std::string oracleUpper(std::string_view utf8) {
  std::u32string c = decode(utf8);
  for (char32_t& cp : c) cp = serverUpperCase(cp);
  return encode(c);
}

std::string oracleLower(std::string_view utf8) {
  std::u32string c = decode(utf8);
  for (char32_t& cp : c) cp = serverLowerCase(cp);
  return encode(c);
}

bool oracleLike(std::string_view text, std::string_view pattern, std::optional<char32_t> escape) {
  // The pattern as (character, is-wildcard) pairs.
  struct P {
    char32_t c;
    char kind;  // 'c' literal, '%' any run, '_' one character
  };
  std::vector<P> pat;
  std::u32string pc = decode(pattern);
  for (size_t i = 0; i < pc.size(); ++i) {
    if (escape && pc[i] == *escape) {
      if (i + 1 >= pc.size() || (pc[i + 1] != '%' && pc[i + 1] != '_' && pc[i + 1] != *escape))
        throw DatabaseError("ORA-01424", "missing or illegal character that follows the escape character");
      pat.push_back({pc[++i], 'c'});
    } else if (pc[i] == '%') {
      if (pat.empty() || pat.back().kind != '%') pat.push_back({0, '%'});
    } else if (pc[i] == '_') {
      pat.push_back({0, '_'});
    } else {
      pat.push_back({pc[i], 'c'});
    }
  }
  std::u32string t = decode(text);
  // Greedy matching with one backtrack point per '%': linear in practice,
  // at worst text length times pattern length.
  size_t ti = 0, pi = 0, starP = std::string::npos, starT = 0;
  while (ti < t.size()) {
    if (pi < pat.size() && pat[pi].kind == '%') {
      starP = pi++;
      starT = ti;
    } else if (pi < pat.size() && (pat[pi].kind == '_' || pat[pi].c == t[ti])) {
      ++pi;
      ++ti;
    } else if (starP != std::string::npos) {
      pi = starP + 1;
      ti = ++starT;
    } else {
      return false;
    }
  }
  while (pi < pat.size() && pat[pi].kind == '%') ++pi;
  return pi == pat.size();
}

void registerServerFunctions(sqlite3* db, SessionState* state) {
  constexpr int kPure = SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC;
  add(db, "RS_SYSDATE", 0, sysdate, state, SQLITE_INNOCUOUS);
  add(db, "RS_USER", 0, user, state, SQLITE_INNOCUOUS);
  add(db, "VORNA__PKG_VORNA__GET_EMPRESA", 0, getEmpresa, state, SQLITE_INNOCUOUS);
  add(db, "VORNA_PCP__PKG_PARAMETROS__REFORMATA_COD_RASTREABILIDADE", 2, reformata, state, kPure);

  add(db, "RS_CONCAT", -1, concat, state, kPure);
  add(db, "RS_CHR", 1, chr, state, kPure);
  add(db, "RS_LIKE", 2, like, state, kPure);
  add(db, "RS_LIKE", 3, like, state, kPure);
  add(db, "RS_TO_CHAR", 1, toChar, state, kPure);
  add(db, "RS_TO_CHAR", 2, toChar, state, kPure);
  // These read the session's date format (and clock, for a date without
  // year): constant within one statement, which is all SQLite assumes.
  add(db, "RS_TO_CHAR_DATE", 1, toCharDate, state, kPure);
  add(db, "RS_TO_CHAR_DATE", 2, toCharDate, state, kPure);
  add(db, "RS_TO_DATE", 1, toDate, state, kPure);
  add(db, "RS_TO_DATE", 2, toDate, state, kPure);
  add(db, "RS_AS_DATE", 1, asDate, state, kPure);
  add(db, "RS_TO_NUMBER", 1, toNumber, state, kPure);
  add(db, "RS_TO_NUMBER", 2, toNumber, state, kPure);
  add(db, "RS_ROWID", 2, rowId, state, kPure);
  add(db, "RS_ROUND", 1, roundOrTrunc<true>, state, kPure);
  add(db, "RS_ROUND", 2, roundOrTrunc<true>, state, kPure);
  add(db, "RS_TRUNC", 1, roundOrTrunc<false>, state, kPure);
  add(db, "RS_TRUNC", 2, roundOrTrunc<false>, state, kPure);
  add(db, "RS_TRUNC_DATE", 1, truncDate, state, kPure);
  add(db, "RS_TRUNC_DATE", 2, truncDate, state, kPure);
  add(db, "RS_ADD_MONTHS", 2, addMonths, state, kPure);
  add(db, "RS_LAST_DAY", 1, lastDay, state, kPure);
  add(db, "RS_MOD", 2, mod, state, kPure);
  add(db, "RS_SIGN", 1, sign, state, kPure);
  add(db, "RS_UPPER", 1, upperFn, state, kPure);
  add(db, "RS_LOWER", 1, lowerFn, state, kPure);
  add(db, "RS_REPLACE", 2, replaceFn, state, kPure);
  add(db, "RS_REPLACE", 3, replaceFn, state, kPure);
  add(db, "RS_SUBSTR", 2, substrFn, state, kPure);
  add(db, "RS_SUBSTR", 3, substrFn, state, kPure);
  add(db, "RS_LENGTH", 1, lengthFn, state, kPure);
  add(db, "RS_TRIM", 1, trimFn<true, true>, state, kPure);
  add(db, "RS_LTRIM", 1, trimFn<true, false>, state, kPure);
  add(db, "RS_LTRIM", 2, trimFn<true, false>, state, kPure);
  add(db, "RS_RTRIM", 1, trimFn<false, true>, state, kPure);
  add(db, "RS_RTRIM", 2, trimFn<false, true>, state, kPure);
  add(db, "RS_LPAD", 2, padFn<true>, state, kPure);
  add(db, "RS_LPAD", 3, padFn<true>, state, kPure);
  add(db, "RS_RPAD", 2, padFn<false>, state, kPure);
  add(db, "RS_RPAD", 3, padFn<false>, state, kPure);
  add(db, "RS_INSTR", 2, instrFn, state, kPure);
  add(db, "RS_INSTR", 3, instrFn, state, kPure);
  add(db, "RS_INSTR", 4, instrFn, state, kPure);
  registerColumnRules(db);
  registerDecimalAggregates(db);
  registerNumberOperators(db);
}

}  // namespace rs::db::embedded
