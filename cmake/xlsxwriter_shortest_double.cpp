// How libxlsxwriter writes a double into the workbook's XML (it is built
// with USE_DTOA_LIBRARY, so every number it writes comes here: cell values,
// formula results, column widths). In place of the Grisu2 routine the
// library bundles: the text the CSV writer gives (base/round_trip_number.h),
// the shortest that reads back as the same double, whatever the C locale.
#include <cmath>

#include "base/round_trip_number.h"

// `buffer` is one of libxlsxwriter's 32-byte attribute buffers.
static_assert(rs::kRoundTripNumberMaxChars < 32);
extern "C" void emyg_dtoa(double value, char* buffer) {
  // Excel has no infinity or NaN; the workbook writer refuses them before
  // they reach a cell, and nothing else the library writes can be one.
  if (!std::isfinite(value)) value = 0;
  *rs::writeRoundTripNumber(value, buffer) = '\0';
}
