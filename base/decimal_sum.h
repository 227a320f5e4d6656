#pragma once
// A sum of NUMBER values as Oracle adds them: in decimal. A double stands
// for the shortest decimal that reads back as it (the NUMBER it came from),
// so 0.1 + 0.2 of two weights is 0.3 and not 0.30000000000000004. The
// decimals are added exactly and the result is the double nearest to the
// exact sum, as a client reads Oracle's NUMBER. A sum beyond the exact range
// (about 37 digits across the values' scales; some 18 on targets without a
// 128-bit integer) goes on in long double instead.
//
// A zero-filled DecimalSum is an empty sum: the embedded server keeps one in
// memory that SQLite hands over zero-filled.
#include <cstdint>
#include <string_view>

namespace rs {

class DecimalSum {
 public:
  void add(int64_t value);
  // The shortest decimal that reads back as `value`.
  void add(double value);
  // 0.digits x 10^exponent (digits without leading zeros); `value` is its
  // double, added instead once the sum has left the exact range.
  void add(bool negative, std::string_view digits, int exponent, double value);

  // Whether only whole numbers were added (as int64_t), and their sum fits
  // one: SQL's SUM of integers is an integer.
  bool isWholeNumber() const;
  int64_t wholeNumber() const;
  // The double nearest to the exact sum.
  double value() const;
  // The double nearest to the sum divided by `count` (> 0), the quotient
  // taken to some 36 digits first.
  double mean(int64_t count) const;

 private:
#ifdef __SIZEOF_INT128__
  __extension__ typedef __int128 Wide;
#else
  using Wide = int64_t;
#endif
  struct Exact {
    Wide mantissa = 0;  // the value is mantissa x 10^-scale
    int scale = 0;
  };
  static bool exactOf(bool negative, std::string_view digits, int exponent, Exact& out);
  void addExact(Exact e, long double value);
  void leaveExactRange();

  // All zero in an empty sum.
  bool fraction_ = false;  // a value other than an int64_t was added
  bool inexact_ = false;   // left the exact range: approximate_ holds the sum
  int scale_ = 0;
  Wide sum_ = 0;
  long double approximate_ = 0;
};

}  // namespace rs
