#pragma once
// +, -, * and / on Oracle NUMBER values, in decimal as Oracle computes them.
// A result keeps at most kNumberDigits significant digits, rounded half
// away from zero there (a quotient that does not end, 1/3, stops at 40
// threes). Beyond NUMBER's range the result is ORA-01426; below it, zero.
#include "db/embedded/oracle_formats.h"

namespace rs::db::embedded {

inline constexpr int kNumberDigits = 40;

Decimal decimalAdd(const Decimal& a, const Decimal& b);
Decimal decimalSubtract(const Decimal& a, const Decimal& b);
Decimal decimalMultiply(const Decimal& a, const Decimal& b);
// Throws ORA-01476 when `b` is zero.
Decimal decimalDivide(const Decimal& a, const Decimal& b);

// Whether a double holds `d` exactly as its shortest decimal: then the
// double stands for the NUMBER with no loss.
bool heldByDouble(const Decimal& d);

}  // namespace rs::db::embedded
