#include "db/embedded/decimal_arithmetic.h"

#include <algorithm>
#include <string>

#include "db/database_error.h"

namespace rs::db::embedded {

namespace {

// NUMBER holds magnitudes from 1E-130 up to, not including, 1E+126.
constexpr int kMaxExponent = 126;
constexpr int kMinExponent = -129;

// Unsigned whole numbers as decimal digit strings, most significant first,
// without leading zeros ("" is zero).
using Digits = std::string;

void trimLeadingZeros(Digits& d) {
  const size_t first = d.find_first_not_of('0');
  d.erase(0, first == Digits::npos ? d.size() : first);
}

int compareDigits(const Digits& a, const Digits& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

Digits addDigits(const Digits& a, const Digits& b) {
  Digits out;
  int carry = 0;
  for (size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
    int sum = carry;
    if (i < a.size()) sum += a[a.size() - 1 - i] - '0';
    if (i < b.size()) sum += b[b.size() - 1 - i] - '0';
    out += static_cast<char>('0' + sum % 10);
    carry = sum / 10;
  }
  std::reverse(out.begin(), out.end());
  trimLeadingZeros(out);
  return out;
}

// a - b with a >= b.
Digits subtractDigits(const Digits& a, const Digits& b) {
  Digits out = a;
  int borrow = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    char& c = out[out.size() - 1 - i];
    int v = c - '0' - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
    borrow = v < 0;
    c = static_cast<char>('0' + (v + 10) % 10);
  }
  trimLeadingZeros(out);
  return out;
}

Digits multiplyDigits(const Digits& a, const Digits& b) {
  if (a.empty() || b.empty()) return {};
  std::string product(a.size() + b.size(), 0);  // digit values, least significant last
  for (size_t i = a.size(); i-- > 0;) {
    int carry = 0;
    for (size_t j = b.size(); j-- > 0;) {
      int v = product[i + j + 1] + (a[i] - '0') * (b[j] - '0') + carry;
      product[i + j + 1] = static_cast<char>(v % 10);
      carry = v / 10;
    }
    product[i] = static_cast<char>(product[i] + carry);
  }
  for (char& c : product) c = static_cast<char>(c + '0');
  trimLeadingZeros(product);
  return product;
}

// A value as digits x 10^power.
struct Scaled {
  bool negative = false;
  Digits digits;
  long power = 0;
};

Scaled scaled(const Decimal& d) {
  return {d.negative, d.digits, static_cast<long>(d.exponent) - static_cast<long>(d.digits.size())};
}

// digits x 10^power as a NUMBER: rounded to kNumberDigits significant
// digits, zero below NUMBER's range, ORA-01426 above it.
Decimal normalised(bool negative, Digits digits, long power) {
  trimLeadingZeros(digits);
  if (digits.empty()) return Decimal{};
  Decimal d;
  d.negative = negative;
  d.digits = std::move(digits);
  const long exponent = power + static_cast<long>(d.digits.size());
  if (exponent > kMaxExponent + 2 || exponent < kMinExponent - 2) {
    if (exponent > 0) throw DatabaseError("ORA-01426", "numeric overflow");
    return Decimal{};
  }
  d.exponent = static_cast<int>(exponent);
  // Trailing zeros are no digits of a Decimal.
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
  if (static_cast<int>(d.digits.size()) > kNumberDigits) d = d.rounded(kNumberDigits - d.exponent);
  if (d.isZero()) return d;
  if (d.exponent > kMaxExponent) throw DatabaseError("ORA-01426", "numeric overflow");
  if (d.exponent < kMinExponent) return Decimal{};
  return d;
}

// The top digit's place of a nonzero value: 10^(top - 1) <= |v| < 10^top.
long top(const Scaled& s) { return s.power + static_cast<long>(s.digits.size()); }

// a + b, or a - b with `negateB`.
Decimal sum(const Decimal& a, const Decimal& b, bool negateB) {
  Scaled x = scaled(a), y = scaled(b);
  y.negative = y.negative != negateB;
  if (b.isZero()) return a;
  if (a.isZero()) return normalised(y.negative, y.digits, y.power);
  // A term that lies wholly below the other's last digit and below the
  // place where it is rounded changes no digit but which way it rounds:
  // it becomes a single 1 just there, so a 1E-100000 costs no 100,000 zeros.
  Scaled& big = top(x) >= top(y) ? x : y;
  Scaled& small = top(x) >= top(y) ? y : x;
  const long sticky = std::min(big.power, top(big) - kNumberDigits - 2) - 1;
  if (top(small) <= sticky + 1) {
    small.digits = "1";
    small.power = sticky;
  }
  const long power = std::min(x.power, y.power);
  const Digits dx = x.digits + Digits(static_cast<size_t>(x.power - power), '0');
  const Digits dy = y.digits + Digits(static_cast<size_t>(y.power - power), '0');
  if (x.negative == y.negative) return normalised(x.negative, addDigits(dx, dy), power);
  const int c = compareDigits(dx, dy);
  if (c == 0) return Decimal{};
  return c > 0 ? normalised(x.negative, subtractDigits(dx, dy), power)
               : normalised(y.negative, subtractDigits(dy, dx), power);
}

}  // namespace

Decimal decimalAdd(const Decimal& a, const Decimal& b) { return sum(a, b, false); }
Decimal decimalSubtract(const Decimal& a, const Decimal& b) { return sum(a, b, true); }

Decimal decimalMultiply(const Decimal& a, const Decimal& b) {
  if (a.isZero() || b.isZero()) return Decimal{};
  const Scaled x = scaled(a), y = scaled(b);
  return normalised(x.negative != y.negative, multiplyDigits(x.digits, y.digits), x.power + y.power);
}

Decimal decimalDivide(const Decimal& a, const Decimal& b) {
  if (b.isZero()) throw DatabaseError("ORA-01476", "divisor is equal to zero");
  if (a.isZero()) return Decimal{};
  const Scaled x = scaled(a), y = scaled(b);
  // Long division of x's digits (extended with zeros) by y's, until the
  // quotient has two digits more than a NUMBER keeps; a remainder left
  // over adds a last 1 so that the rounding sees the tail is not empty.
  Digits quotient, remainder;
  long power = x.power - y.power;
  size_t next = 0;
  while (true) {
    if (next < x.digits.size()) {
      remainder += x.digits[next++];
    } else {
      if (remainder.empty() || remainder == "0") break;
      remainder += '0';
      --power;
    }
    trimLeadingZeros(remainder);
    int q = 0;
    while (compareDigits(remainder, y.digits) >= 0) {
      remainder = subtractDigits(remainder, y.digits);
      ++q;
    }
    if (!quotient.empty() || q) quotient += static_cast<char>('0' + q);
    if (static_cast<int>(quotient.size()) >= kNumberDigits + 2 && next >= x.digits.size()) {
      if (!remainder.empty()) {
        quotient += '1';
        --power;
      }
      break;
    }
  }
  // The whole digits of x that were not brought down: the quotient's power.
  return normalised(x.negative != y.negative, quotient, power);
}

bool heldByDouble(const Decimal& d) {
  if (static_cast<int>(d.digits.size()) > 17) return false;
  const Decimal back = Decimal::fromShortestDouble(d.toDouble());
  return back.negative == d.negative && back.digits == d.digits && back.exponent == d.exponent;
}

}  // namespace rs::db::embedded
