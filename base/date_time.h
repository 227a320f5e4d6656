#pragma once
// Date-times as the ERP counts them: days since 1899-12-30 with the time of
// day as the fraction (0.5 = noon). Whole days are what statements receive as
// dates; the server clock and the date edits deliver days with a fraction.
//
// Before day 0 the usual convention holds: the whole part is the day and the
// fraction's absolute value is the time of day, so -1.25 is 1899-12-29 06:00
// (and -0.25 is 1899-12-30 06:00, like 0.25). Valid dates are 0001-01-01 to
// 9999-12-31, as on the ERP's platform.
#include <chrono>
#include <compare>
#include <cstdint>
#include <string>

namespace rs {

struct DateParts {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, millisecond = 0;

  friend bool operator==(const DateParts&, const DateParts&) = default;
};

class TDateTime {
 public:
  constexpr TDateTime() = default;
  constexpr explicit TDateTime(double days) : days_(days) {}

  // Both throw ConversionError on an invalid date (or time: hour 0-23,
  // minute and second 0-59, millisecond 0-999).
  static TDateTime fromDate(int year, int month, int day);
  static TDateTime fromParts(const DateParts& p);
  // The time point's calendar date and time as they are (no time zone is
  // applied: a UTC time point gives a UTC date-time).
  static TDateTime fromSysTime(std::chrono::system_clock::time_point t);
  // The local computer's clock, in local time, to the millisecond.
  static TDateTime now();

  constexpr double days() const { return days_; }
  // The whole day with the time of day dropped (Delphi's DateOf: the whole
  // part, so -1.25 gives -1, 1899-12-29). The time is not rounded first:
  // 23:59:59.9999 stays on its own day here, whereas parts() rounds it to
  // the next day's 00:00:00.000.
  TDateTime dateOnly() const;
  // The calendar date and time, rounded to the millisecond (a time that
  // rounds to 24:00 gives 00:00 of the next day). Throws ConversionError for
  // NaN, infinity or a date outside 0001-01-01..9999-12-31.
  DateParts parts() const;
  // Inverse of fromSysTime, to the microsecond. Throws ConversionError when
  // the value is not finite or outside the system clock's range.
  std::chrono::system_clock::time_point toSysTime() const;
  // The same to the second, for every date of 0001..9999 (a file's time_t
  // where the system clock's nanoseconds end in 2262). Throws
  // ConversionError for NaN, infinity or a date outside that range.
  std::chrono::sys_seconds toSysSeconds() const;

  friend constexpr bool operator==(TDateTime a, TDateTime b) { return a.days_ == b.days_; }
  friend constexpr auto operator<=>(TDateTime a, TDateTime b) { return a.days_ <=> b.days_; }

 private:
  double days_ = 0.0;
};

// A date of the proleptic Gregorian calendar with year 1 to 9999.
bool isValidDate(int year, int month, int day);

// Seconds in a day, for converting clock differences.
inline constexpr double kSecondsPerDay = 86400.0;

}  // namespace rs
