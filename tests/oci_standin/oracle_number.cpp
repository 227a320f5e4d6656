/*
 * Converts between a decimal value, held as digits and a power of ten, and Oracle's NUMBER bytes:
 * one exponent byte, then up to 20 base-100 digits. The encoder pairs the digits from the decimal
 * point and the decoder undoes that pairing, so both must agree on the bias, the digit offsets and
 * the terminator. Neither one rounds: a value or byte string outside the supported form throws.
 */
#include "tests/oci_standin/oracle_number.h"

#include <string>

#include "base/errors.h"
#include "db/database_error.h"

namespace rs::oci_standin {

using rs::db::embedded::Decimal;

namespace {

// Added to an exponent of -65 to 62 this gives 128 to 255, so the high bit is set for positive
// numbers and clear once the byte is inverted for negative ones.
constexpr int kPositiveBias = 128 + 65;  // sign bit + exponent offset
constexpr int kMinBase100Exponent = -65;  // 1E-130 = 1 x 100^-65
constexpr int kMaxBase100Exponent = 62;   // below 1E126 = 1 x 100^63
constexpr uint8_t kNegativeTerminator = 102;
constexpr uint8_t kZero = 128;

[[noreturn]] void notANumber(const std::string& why) {
  throw rs::Error("NUMBER bytes not understood: " + why);
}

}  // namespace

// For 123 (0.123 x 10^3) the digits become 0123 and the exponent 4, giving bytes 194, 2, 24; -123
// gives 61, 100, 78, 102.
std::vector<uint8_t> encodeOracleNumber(const Decimal& d) {
  if (d.isZero()) return {kZero};
  // d is 0.digits x 10^exponent. Pair the digits from the decimal point:
  // with an odd exponent the first pair holds one digit (a leading 0).
  std::string digits = d.digits;
  int exponent10 = d.exponent;
  if (exponent10 % 2 != 0) {
    digits.insert(digits.begin(), '0');
    ++exponent10;
  }
  if (digits.size() % 2 != 0) digits.push_back('0');
  const size_t pairs = digits.size() / 2;
  // 0.m1m2... x 100^(e/2) is m1.m2... x 100^(e/2 - 1): the stored exponent.
  const int exponent100 = exponent10 / 2 - 1;
  if (exponent100 > kMaxBase100Exponent) throw rs::db::DatabaseError("ORA-01426", "numeric overflow");
  if (exponent100 < kMinBase100Exponent)
    throw rs::Error("A number below 1E-130 in magnitude (" + rs::db::embedded::oracleNumberText(d) +
                    ") has no NUMBER form this client knows");
  // The leading 0 counts here: 40 digits with an odd exponent need 21 pairs and are refused.
  if (pairs > kMaxNumberBytes - 1)
    throw rs::Error("A number with more significant digits than NUMBER's 20 base-100 digits (" +
                    rs::db::embedded::oracleNumberText(d) + ") has no rounding rule this client knows");

  std::vector<uint8_t> out;
  out.reserve(kMaxNumberBytes);
  const int positiveExponentByte = exponent100 + kPositiveBias;
  out.push_back(static_cast<uint8_t>(d.negative ? (~positiveExponentByte & 0xFF) : positiveExponentByte));
  for (size_t i = 0; i < pairs; ++i) {
    const int digit = (digits[2 * i] - '0') * 10 + (digits[2 * i + 1] - '0');
    out.push_back(static_cast<uint8_t>(d.negative ? 101 - digit : digit + 1));
  }
  // With 20 pairs the 21 bytes are full, so the terminator is left out; the decoder accepts its
  // absence only at that length.
  if (d.negative && pairs < kMaxNumberBytes - 1) out.push_back(kNegativeTerminator);
  return out;
}

Decimal decodeOracleNumber(const uint8_t* bytes, size_t length) {
  if (length == 0) notANumber("no bytes");
  if (length > kMaxNumberBytes) notANumber(std::to_string(length) + " bytes, more than 21");
  const uint8_t first = bytes[0];
  // The length matters: 128 followed by digits is a positive number with exponent -65.
  if (length == 1 && first == kZero) return Decimal{};
  const bool negative = (first & 0x80) == 0;
  const int exponent100 = (negative ? (~first & 0xFF) : first) - kPositiveBias;
  size_t end = length;
  // 102 cannot be a digit, since negative digits are stored as 2 to 101.
  if (negative && end > 1 && bytes[end - 1] == kNegativeTerminator) --end;
  if (end < 2) notANumber("an exponent byte without digits");
  if (negative && end == length && length != kMaxNumberBytes)
    notANumber("a negative number of fewer than 20 digits without its trailing 102");

  Decimal d;
  d.negative = negative;
  std::string digits;
  for (size_t i = 1; i < end; ++i) {
    const int stored = bytes[i];
    const int digit = negative ? 101 - stored : stored - 1;
    if (digit < 0 || digit > 99)
      notANumber("mantissa byte " + std::to_string(stored) + " outside " + (negative ? "2..101" : "1..100"));
    digits.push_back(static_cast<char>('0' + digit / 10));
    digits.push_back(static_cast<char>('0' + digit % 10));
  }
  if (digits[0] == '0' && digits[1] == '0') notANumber("a leading zero mantissa digit (not normalized)");
  // Inverts the encoder's e/2 - 1: byte 194 gives exponent 1, hence 4, then 3 once the leading 0
  // of 0123 is dropped.
  int exponent10 = 2 * (exponent100 + 1);
  if (digits[0] == '0') {
    digits.erase(digits.begin());
    --exponent10;
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  d.digits = std::move(digits);
  d.exponent = exponent10;
  return d;
}

}  // namespace rs::oci_standin
