#pragma once
// A double as the shortest text that reads back as the same double, as the
// report's files (CSV, workbook cells) hold its numbers: plain notation for
// every magnitude a plant's weights, counts and sums take (622.327, 100000,
// 0.0005; 0.30000000000000004 when that is the double), exponent notation
// only beyond them (1e+21, 5e-324), where plain text would run to hundreds
// of digits. Independent of the C locale. Header only: the workbook
// library's number hook uses it too.
#include <charconv>
#include <cmath>

namespace rs {

// The longest text written: "-0.0000012345678901234567" (25 characters).
inline constexpr int kRoundTripNumberMaxChars = 25;

// Writes the text of `value` at `out` (room for kRoundTripNumberMaxChars)
// and returns its end; no terminating NUL.
inline char* writeRoundTripNumber(double value, char* out) {
  const double magnitude = std::fabs(value);
  char* const end = out + kRoundTripNumberMaxChars;
  if (magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e17))
    return std::to_chars(out, end, value, std::chars_format::fixed).ptr;
  return std::to_chars(out, end, value).ptr;
}

}  // namespace rs
