// How libxlsxwriter writes a double into the workbook's XML (it is built
// with USE_DTOA_LIBRARY, so every number it writes comes here: cell values,
// formula results, column widths). In place of the Grisu2 routine the
// library bundles: the shortest text that reads back as the same double,
// as std::to_chars gives it (0.30000000000000004, 622.327, 1e+21, 5e-324),
// the same text the CSV writer gives, independent of the C locale.
#include <charconv>
#include <cmath>
#include <cstring>

// `buffer` is one of libxlsxwriter's 32-byte attribute buffers; the longest
// shortest form of a double ("-2.2250738585072014e-308") has 24 characters.
extern "C" void emyg_dtoa(double value, char* buffer) {
  constexpr size_t kBuffer = 32;
  // Excel has no infinity or NaN; the workbook writer refuses them before
  // they reach a cell, and nothing else the library writes can be one.
  if (!std::isfinite(value)) value = 0;
  const std::to_chars_result r = std::to_chars(buffer, buffer + kBuffer - 1, value);
  *r.ptr = '\0';
}
