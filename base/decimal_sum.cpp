#include "base/decimal_sum.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <string>

namespace rs {

namespace {

// 2^125 (2^61 with 64 bits): headroom for one addition.
#ifdef __SIZEOF_INT128__
__extension__ typedef __int128 Wide;
constexpr Wide kWideLimit = static_cast<Wide>(1) << 125;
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

// The fast way for the doubles of NUMBER(p,s) columns: the fewest decimal
// places s (up to 9) at which some integer r gives r / 10^s == v. The
// division of two exactly held integers is correctly rounded, so r x 10^-s
// is a decimal that reads back as v, the shortest in places.
bool shortScaled(double v, Wide& mantissa, int& scale) {
  static constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  for (int places = 0; places < static_cast<int>(std::size(kPowers)); ++places) {
    const double scaled = v * kPowers[places];
    if (!(std::fabs(scaled) < 9.0e15)) return false;  // integers stay exact below 2^53
    const double r = std::nearbyint(scaled);
    if (r / kPowers[places] == v) {
      mantissa = static_cast<int64_t>(r);
      scale = places;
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

}  // namespace

bool DecimalSum::exactOf(bool negative, std::string_view digits, int exponent, Exact& out) {
  // 0.digits x 10^exponent = digits x 10^(exponent - count)
  out = {};
  if (digits.empty()) return true;
  if (digits.size() > 17) return false;
  for (char c : digits) out.mantissa = out.mantissa * 10 + (c - '0');
  if (negative) out.mantissa = -out.mantissa;
  const int power = exponent - static_cast<int>(digits.size());
  if (power >= 0) return timesTenPower(out.mantissa, power);
  out.scale = -power;
  return out.scale <= kMaxScale;
}

void DecimalSum::leaveExactRange() {
  approximate_ = static_cast<long double>(sum_) / std::pow(10.0L, scale_);
  inexact_ = true;
}

void DecimalSum::add(int64_t value) { addExact({value, 0}, static_cast<long double>(value)); }

void DecimalSum::add(double value) {
  fraction_ = true;
  Exact e;
  if (shortScaled(value, e.mantissa, e.scale)) return addExact(e, value);
  if (!std::isfinite(value)) return addExact({}, 0);
  // More places than a column's scale holds: the shortest digits, from the
  // scientific form "-d.ddde-xx".
  char buf[40];
  const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
  std::string_view text(buf, static_cast<size_t>(end - buf));
  const bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  const size_t mark = text.find('e');
  std::string digits(text.substr(0, mark));
  if (digits.size() > 1) digits.erase(1, 1);  // the point
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int exponent = 0;
  std::from_chars(text.data() + mark + 1 + (text[mark + 1] == '+'), text.data() + text.size(), exponent);
  add(negative, digits, exponent + 1, value);
}

void DecimalSum::add(bool negative, std::string_view digits, int exponent, double value) {
  fraction_ = true;
  Exact e;
  if (!exactOf(negative, digits, exponent, e)) {
    if (!inexact_) leaveExactRange();
    approximate_ += static_cast<long double>(value);
    return;
  }
  addExact(e, static_cast<long double>(value));
}

void DecimalSum::addExact(Exact e, long double value) {
  if (!inexact_) {
    if (e.scale > scale_) {
      Wide rescaled = sum_;
      if (timesTenPower(rescaled, e.scale - scale_)) {
        sum_ = rescaled;
        scale_ = e.scale;
      } else {
        leaveExactRange();
      }
    }
    if (!inexact_ && timesTenPower(e.mantissa, scale_ - e.scale)) {
      sum_ += e.mantissa;
      if (sum_ < kWideLimit && sum_ > -kWideLimit) return;
      sum_ -= e.mantissa;
    }
    if (!inexact_) leaveExactRange();
  }
  approximate_ += value;
}

bool DecimalSum::isWholeNumber() const {
  return !fraction_ && !inexact_ && scale_ == 0 && sum_ <= INT64_MAX && sum_ >= INT64_MIN;
}

int64_t DecimalSum::wholeNumber() const { return static_cast<int64_t>(sum_); }

double DecimalSum::value() const {
  if (inexact_) return static_cast<double>(approximate_);
  return nearestDouble(sum_, scale_);
}

double DecimalSum::mean(int64_t count) const {
  if (inexact_) return static_cast<double>(approximate_ / count);
  Wide sum = sum_;
  int scale = scale_;
  while (sum < kWideLimit / 10 && sum > -kWideLimit / 10 && scale < 2 * kMaxScale) {
    sum *= 10;
    ++scale;
  }
  return nearestDouble(sum / count, scale);
}

}  // namespace rs
