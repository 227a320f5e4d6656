#pragma once
// Oracle's conversions between numbers, dates and text, as the embedded
// server's SQL functions need them: the text form of a number (12, 2.5, .5),
// TO_CHAR with number and date format models, TO_NUMBER, TO_DATE, and
// ROUND/TRUNC on the decimal value (Oracle's NUMBER is decimal, so 2.675
// rounds to 2.68 although the nearest double is slightly below it).
//
// Errors are DatabaseError with Oracle's code and text (ORA-01722 invalid
// number, ORA-01861 literal does not match format string, ...). Nothing here
// depends on the C locale.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/database_error.h"

namespace rs::db::embedded {

// A decimal number: 0.digits x 10^exponent, digits without leading or
// trailing zeros; no digits means zero.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;

  bool isZero() const { return digits.empty(); }
  static Decimal fromDouble(double v);  // to 15 significant digits, as Oracle shows a double's value
  // The shortest decimal that reads back as `v`: the value a client meant
  // when it bound a double, and the decimal of a stored NUMBER.
  static Decimal fromShortestDouble(double v);
  static Decimal fromInt(int64_t v);
  double toDouble() const;
  // Rounded half away from zero (or truncated) to `places` digits after the
  // decimal point; negative places round to tens, hundreds, ...
  Decimal rounded(int places) const;
  Decimal truncated(int places) const;
};

// The text Oracle gives a number without a format: 12, 2.5, .5, -.25, 1E+40.
std::string oracleNumberText(const Decimal& d);
std::string oracleNumberText(double v);

// TO_NUMBER(text): blanks around, a sign, digits with one '.', an exponent.
// Throws ORA-01722 for anything else.
Decimal parseOracleNumber(std::string_view text);
std::optional<Decimal> tryParseOracleNumber(std::string_view text);

// TO_CHAR(number, format): 9 0 . , D G S MI $ FM. A value too wide for the
// format gives '#' characters; an unknown element ORA-01481.
std::string formatNumber(const Decimal& value, std::string_view format);

// Whether a format model is a date format rather than a number one (for
// TO_CHAR of a value whose type the statement does not tell).
bool looksLikeDateFormat(std::string_view format);

// TO_CHAR(date, format) on a day count (days since 1899-12-30 with the time
// as the fraction). Elements: DD MM MON MONTH YY YYYY RR RRRR HH HH12 HH24
// MI SS AM PM DY DAY, FM, punctuation and "quoted text". Unknown elements
// give ORA-01821.
std::string formatDate(double days, std::string_view format);

// TO_DATE(text, format) with Oracle's tolerant reading: any punctuation
// matches any punctuation, separators may be left out between numbers
// written with all their digits, trailing time fields may be left out.
// Missing year and month default to those of `today` (a day count), a
// missing day to 1. Throws ORA-01861, ORA-01858, ORA-01843, ORA-01847,
// ORA-01839, ORA-01830 and kin as Oracle does.
double parseDate(std::string_view text, std::string_view format, double today);

}  // namespace rs::db::embedded
