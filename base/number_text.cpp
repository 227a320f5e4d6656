#include "base/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

#include "base/errors.h"

namespace rs {

namespace {

bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Leading blanks, an optional sign, then decimal digits to the end of the
// text, within the signed range of Int.
template <typename Int>
std::optional<Int> parseInteger(std::string_view text) {
  using U = std::make_unsigned_t<Int>;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= n) return std::nullopt;

  // At most |min| = max + 1 when negative, max otherwise.
  const U limit = static_cast<U>(std::numeric_limits<Int>::max()) + (negative ? 1u : 0u);
  U magnitude = 0;
  for (; i < n; ++i) {
    if (!isDigit(text[i])) return std::nullopt;
    const U d = static_cast<U>(text[i] - '0');
    if (magnitude > (limit - d) / 10) return std::nullopt;
    magnitude = static_cast<U>(magnitude * 10 + d);
  }
  if (negative) magnitude = static_cast<U>(U{0} - magnitude);
  // Two's complement conversion (well defined since C++20).
  return static_cast<Int>(magnitude);
}

}  // namespace

int32_t strToInt(std::string_view text) {
  if (auto v = tryStrToInt(text)) return *v;
  throw ConversionError(formatMessage("'%s' is not a valid integer value", {text}));
}

std::optional<int32_t> tryStrToInt(std::string_view text) { return parseInteger<int32_t>(text); }

std::optional<int64_t> tryStrToInt64(std::string_view text) { return parseInteger<int64_t>(text); }

std::optional<double> tryStrToFloat(std::string_view text, const FormatSettings& fs) {
  std::size_t b = 0, e = text.size();
  while (b < e && isBlank(text[b])) ++b;
  while (e > b && isBlank(text[e - 1])) --e;
  const std::string_view s = text.substr(b, e - b);

  // Validate the grammar and build the same number with '.' as the point:
  //   [sign] digits [sep digits] | [sign] sep digits, then [e|E [sign] digits]
  std::string norm;
  norm.reserve(s.size());
  std::size_t i = 0;
  const std::size_t n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') norm.push_back('-');
    ++i;
  }
  std::size_t mantissaDigits = 0;
  int significantInt = 0;   // integer digits after leading zeros
  int firstNonZeroFrac = 0; // 1-based position of the first non-zero fraction digit, 0 if none
  int fracDigits = 0;
  bool seenPoint = false;
  for (; i < n; ++i) {
    const char c = s[i];
    if (isDigit(c)) {
      ++mantissaDigits;
      if (seenPoint) {
        ++fracDigits;
        if (c != '0' && firstNonZeroFrac == 0) firstNonZeroFrac = fracDigits;
      } else if (c != '0' || significantInt > 0) {
        ++significantInt;
      }
      norm.push_back(c);
    } else if (c == fs.decimalSeparator && !seenPoint) {
      seenPoint = true;
      norm.push_back('.');
    } else {
      break;
    }
  }
  if (mantissaDigits == 0) return std::nullopt;
  long long exp10 = 0;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    norm.push_back('e');
    ++i;
    bool expNegative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
      expNegative = s[i] == '-';
      if (expNegative) norm.push_back('-');
      ++i;
    }
    const std::size_t start = i;
    for (; i < n && isDigit(s[i]); ++i) {
      norm.push_back(s[i]);
      if (exp10 < 1000000) exp10 = exp10 * 10 + (s[i] - '0');
    }
    if (i == start) return std::nullopt;
    if (expNegative) exp10 = -exp10;
  }
  if (i != n) return std::nullopt;

  // std::from_chars does not depend on the C locale.
  double value = 0.0;
  const char* last = norm.data() + norm.size();
  const auto r = std::from_chars(norm.data(), last, value, std::chars_format::general);
  if (r.ptr != last) return std::nullopt;
  if (r.ec == std::errc::result_out_of_range) {
    // Overflow fails; underflow gives zero. The number is at least 1 when
    // its decimal magnitude (the power of ten just above its digits) plus
    // the exponent is positive.
    const long long magnitude = significantInt > 0 ? significantInt : -(firstNonZeroFrac - 1);
    if (magnitude + exp10 > 0) return std::nullopt;
    return norm[0] == '-' ? -0.0 : 0.0;
  }
  if (r.ec != std::errc()) return std::nullopt;
  return value;
}

}  // namespace rs
