/*
 * Checks TDateTime, a point in time held as a double that counts days, against fixed calendar
 * values. Tables pair a day number with its calendar parts and run the conversions in both
 * directions, so an error in one direction cannot be hidden by a matching error in the other.
 * Sampling loops then walk the range from day -693593 to day 2958465, and the last tests compare
 * with std::chrono and the C library's local time. The whole part picks the day and the size of
 * the fraction picks the time, below zero too.
 */
#include "base/date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <iomanip>
#include <ostream>

#include "base/errors.h"

namespace rs {

// Readable failure output for DateParts.
void PrintTo(const DateParts& p, std::ostream* os) {
  *os << p.year << '-' << p.month << '-' << p.day << ' ' << p.hour << ':' << p.minute << ':' << p.second << '.'
      << p.millisecond;
}

namespace {

using namespace std::chrono;

// ---- whole dates --------------------------------------------------------

struct DateCase {
  int year, month, day;
  double days;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of DateCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.year << '-' << c.month << '-' << c.day; }

class DateNumbers : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateNumbers, FromDateAndBack) {
  const DateCase& c = GetParam();
  const TDateTime t = TDateTime::fromDate(c.year, c.month, c.day);
  // Exact comparison is right here: whole day counts of this size are represented exactly in a
  // double.
  EXPECT_EQ(t.days(), c.days);
  // Built from the table's number, not from t, so that parts() is checked independently of
  // fromDate().
  const DateParts p = TDateTime(c.days).parts();
  EXPECT_EQ(p, (DateParts{c.year, c.month, c.day, 0, 0, 0, 0}));
  EXPECT_EQ(t.dateOnly().days(), c.days);
}

// The numbers can be checked by counting: 1900-01-01 is day 2, so 1 February is 2 + 31 = 33, 28
// February is 60 and, with no leap day, 1 March is 61.
INSTANTIATE_TEST_SUITE_P(Calendar, DateNumbers,
                         ::testing::Values(DateCase{1899, 12, 30, 0},            // day 0
                                           DateCase{1899, 12, 31, 1},            //
                                           DateCase{1899, 12, 29, -1},           // before day 0
                                           DateCase{1900, 1, 1, 2},              //
                                           DateCase{1900, 2, 28, 60},            // 1900 is no leap year
                                           DateCase{1900, 3, 1, 61},             //
                                           DateCase{1970, 1, 1, 25569},          // Unix epoch
                                           DateCase{2000, 2, 29, 36585},         // leap day (400 rule)
                                           DateCase{2024, 2, 29, 45351},         // leap day
                                           DateCase{2024, 3, 5, 45356},          //
                                           DateCase{2100, 3, 1, 73110},          //
                                           DateCase{1800, 1, 1, -36522},         //
                                           DateCase{1600, 2, 29, -109512},       // leap day, negative
                                           DateCase{1, 1, 1, -693593},           // first valid day
                                           DateCase{9999, 12, 31, 2958465}));    // last valid day

struct InvalidDate {
  int year, month, day;
};
void PrintTo(const InvalidDate& c, std::ostream* os) { *os << c.year << '/' << c.month << '/' << c.day; }

class InvalidDates : public ::testing::TestWithParam<InvalidDate> {};

// The predicate and both factory functions have to agree on what a date is. The time fields are
// zero, so nothing but the date can cause the exception.
TEST_P(InvalidDates, Throw) {
  const InvalidDate& c = GetParam();
  EXPECT_FALSE(isValidDate(c.year, c.month, c.day));
  EXPECT_THROW(TDateTime::fromDate(c.year, c.month, c.day), ConversionError);
  EXPECT_THROW(TDateTime::fromParts(DateParts{c.year, c.month, c.day, 0, 0, 0, 0}), ConversionError);
}

// 1900 and 2100 are divisible by 100 but not by 400, so they have no 29 February. Years 0 and
// 10000 lie just outside the accepted range of 1 to 9999.
INSTANTIATE_TEST_SUITE_P(Calendar, InvalidDates,
                         ::testing::Values(InvalidDate{2023, 2, 29}, InvalidDate{1900, 2, 29},
                                           InvalidDate{2100, 2, 29}, InvalidDate{2024, 2, 30},
                                           InvalidDate{2024, 4, 31}, InvalidDate{2024, 13, 1},
                                           InvalidDate{2024, 0, 1}, InvalidDate{2024, 1, 0},
                                           InvalidDate{2024, 1, 32}, InvalidDate{0, 1, 1},
                                           InvalidDate{10000, 1, 1}, InvalidDate{-1, 1, 1},
                                           InvalidDate{2024, -1, 1}, InvalidDate{2024, 1, -1}));

// The date is valid throughout and one time field at a time is out of range, so each limit has to
// be enforced by itself. Nothing is carried over: hour 24 does not become the next midnight, nor
// 1000 ms the next second.
TEST(DateTime, InvalidTimesThrow) {
  for (const DateParts& p : {DateParts{2024, 1, 1, 24, 0, 0, 0}, DateParts{2024, 1, 1, 0, 60, 0, 0},
                             DateParts{2024, 1, 1, 0, 0, 60, 0}, DateParts{2024, 1, 1, 0, 0, 0, 1000},
                             DateParts{2024, 1, 1, -1, 0, 0, 0}, DateParts{2024, 1, 1, 0, 0, 0, -1}}) {
    EXPECT_THROW(TDateTime::fromParts(p), ConversionError) << ::testing::PrintToString(p);
  }
}

// ---- date-times, both ways -------------------------------------------------

struct DateTimeCase {
  DateParts parts;
  double days;
};
void PrintTo(const DateTimeCase& c, std::ostream* os) { PrintTo(c.parts, os); }

class DateTimes : public ::testing::TestWithParam<DateTimeCase> {};

TEST_P(DateTimes, RoundTrip) {
  const DateTimeCase& c = GetParam();
  // Around day 45000 neighbouring doubles are about 7e-12 apart, so for those cases this tolerance
  // amounts to equality.
  EXPECT_NEAR(TDateTime::fromParts(c.parts).days(), c.days, 1e-12);
  EXPECT_EQ(TDateTime(c.days).parts(), c.parts);
  EXPECT_EQ(TDateTime::fromParts(c.parts).parts(), c.parts);
}

// 07:08:09.010 is 25200000 + 480000 + 9000 + 10 = 25689010 ms, divided by the 86400000 ms of a
// day. On negative days the fraction is subtracted: -1.75 is 18:00 on day -1, a later moment than
// -1.25 although the number is smaller.
INSTANTIATE_TEST_SUITE_P(
    Calendar, DateTimes,
    ::testing::Values(DateTimeCase{{1899, 12, 30, 0, 0, 0, 0}, 0.0},
                      DateTimeCase{{1899, 12, 30, 12, 0, 0, 0}, 0.5},
                      DateTimeCase{{1899, 12, 30, 6, 0, 0, 0}, 0.25},
                      DateTimeCase{{1899, 12, 31, 18, 0, 0, 0}, 1.75},
                      // Negative days: the fraction's absolute value is the time of day.
                      DateTimeCase{{1899, 12, 29, 6, 0, 0, 0}, -1.25},
                      DateTimeCase{{1899, 12, 29, 18, 0, 0, 0}, -1.75},
                      DateTimeCase{{1899, 12, 28, 12, 0, 0, 0}, -2.5},
                      DateTimeCase{{1800, 1, 1, 12, 0, 0, 0}, -36522.5},
                      DateTimeCase{{2000, 2, 29, 12, 0, 0, 0}, 36585.5},
                      DateTimeCase{{2024, 2, 29, 23, 59, 59, 999}, 45351 + 86399999.0 / 86400000.0},
                      DateTimeCase{{2024, 3, 5, 7, 8, 9, 10}, 45356 + 25689010.0 / 86400000.0},
                      DateTimeCase{{1600, 2, 29, 7, 8, 9, 10}, -109512 - 25689010.0 / 86400000.0},
                      DateTimeCase{{9999, 12, 31, 23, 59, 59, 999}, 2958465 + 86399999.0 / 86400000.0},
                      DateTimeCase{{1, 1, 1, 0, 0, 0, 1}, -693593 - 1.0 / 86400000.0}));

TEST(DateTime, NegativeFractionBelowOneDayIsDayZero) {
  // -0.25 has whole part 0: 1899-12-30 06:00, the same instant as 0.25.
  EXPECT_EQ(TDateTime(-0.25).parts(), (DateParts{1899, 12, 30, 6, 0, 0, 0}));
  EXPECT_EQ(TDateTime(-0.25).dateOnly().days(), 0.0);
  // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign needs its own check. Plain truncation of
  // -0.25 would give -0.0.
  EXPECT_FALSE(std::signbit(TDateTime(-0.25).dateOnly().days()));
}

// The time is cut off toward zero. Rounding down instead would turn -1.25 into -2, which is the
// day before the right one.
TEST(DateTime, DateOnlyDropsTheTime) {
  EXPECT_EQ(TDateTime(45356.75).dateOnly().days(), 45356.0);
  EXPECT_EQ(TDateTime(-1.25).dateOnly().days(), -1.0);  // 1899-12-29 06:00 -> 1899-12-29
  EXPECT_EQ(TDateTime(-36522.5).dateOnly().days(), -36522.0);
}

struct RoundingCase {
  double days;
  DateParts expected;
};
// 17 significant digits identify a double exactly. With the default of 6, a value just below 45357
// would be shown as 45357.
void PrintTo(const RoundingCase& c, std::ostream* os) {
  *os << std::setprecision(17) << c.days << " = ";
  PrintTo(c.expected, os);
}

class MillisecondRounding : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(MillisecondRounding, Parts) { EXPECT_EQ(TDateTime(GetParam().days).parts(), GetParam().expected); }

// One millisecond in days. Offsets of 0.4 and 0.6 of it put a value on either side of the point
// where rounding changes direction.
constexpr double kMs = 1.0 / 86400000.0;

// A time that rounds up to 24:00 moves the date forward, on negative days too. Just above -2.0 the
// day is -1 and the time rounds to a full day, so the result is day 0, not day -2.
INSTANTIATE_TEST_SUITE_P(
    Midnight, MillisecondRounding,
    ::testing::Values(
        // 1899-12-31 23:59:59.9996 -> 1900-01-01 00:00:00.000
        RoundingCase{2.0 - 0.4 * kMs, {1900, 1, 1, 0, 0, 0, 0}},
        // 23:59:59.9994 stays on its day
        RoundingCase{2.0 - 0.6 * kMs, {1899, 12, 31, 23, 59, 59, 999}},
        RoundingCase{45357.0 - 0.4 * kMs, {2024, 3, 6, 0, 0, 0, 0}},
        // 2024-02-28 23:59:59.9996 -> leap day
        RoundingCase{45351.0 - 0.4 * kMs, {2024, 2, 29, 0, 0, 0, 0}},
        // 2023-12-31 23:59:59.9996 -> new year
        RoundingCase{45292.0 - 0.4 * kMs, {2024, 1, 1, 0, 0, 0, 0}},
        // Negative: 1899-12-29 23:59:59.9996 is -1.9999999953..., rolls to 1899-12-30
        RoundingCase{-2.0 + 0.4 * kMs, {1899, 12, 30, 0, 0, 0, 0}},
        // 1899-12-28 23:59:59.9996 -> 1899-12-29 00:00, that is -1.0
        RoundingCase{-3.0 + 0.4 * kMs, {1899, 12, 29, 0, 0, 0, 0}},
        // 1899-12-30 23:59:59.9996 (whole part 0) -> 1899-12-31
        RoundingCase{1.0 - 0.4 * kMs, {1899, 12, 31, 0, 0, 0, 0}},
        // half a millisecond and a bit rounds up, a bit less rounds down
        RoundingCase{45356.5 + 0.6 * kMs, {2024, 3, 5, 12, 0, 0, 1}},
        RoundingCase{45356.5 + 0.4 * kMs, {2024, 3, 5, 12, 0, 0, 0}}));

TEST(DateTime, PartsOutsideTheValidRangeThrow) {
  EXPECT_THROW(TDateTime(2958466.0).parts(), ConversionError);                 // 10000-01-01
  // The limit applies to the rounded value: the unrounded one still lies on 9999-12-31.
  EXPECT_THROW(TDateTime(2958466.0 - 0.4 * kMs).parts(), ConversionError);     // rounds to 10000-01-01
  EXPECT_THROW(TDateTime(-693594.0).parts(), ConversionError);                 // 0000-12-31
  // NaN compares false with everything, so a range check has to be written in a way that rejects
  // it.
  EXPECT_THROW(TDateTime(std::nan("")).parts(), ConversionError);
  EXPECT_THROW(TDateTime(INFINITY).parts(), ConversionError);
  EXPECT_THROW(TDateTime(1e300).parts(), ConversionError);
}

TEST(DateTime, EveryMillisecondOfADayRoundTrips) {
  // A sample of times on both sides of day 0.
  for (int dayNo : {-693593, -36522, -1, 0, 1, 45351, 2958465}) {
    // The step is 8663 + 1 = 8664 ms, which gives 9973 times per day.
    for (int64_t ms = 0; ms < 86400000; ms += 86400000 / 9973 + 1) {
      DateParts p = TDateTime(static_cast<double>(dayNo)).parts();
      // Splits the milliseconds of the day into fields: 86397408 becomes hour 23, minute 1439 % 60
      // = 59, second 86397 % 60 = 57 and millisecond 408.
      p.hour = static_cast<int>(ms / 3600000);
      p.minute = static_cast<int>(ms / 60000 % 60);
      p.second = static_cast<int>(ms / 1000 % 60);
      p.millisecond = static_cast<int>(ms % 1000);
      // ASSERT ends the test at the first mismatch; EXPECT could print tens of thousands of
      // failures.
      ASSERT_EQ(TDateTime::fromParts(p).parts(), p) << "day " << dayNo << " ms " << ms;
    }
  }
}

// Steps of 37 days are longer than a month, so the samples drift through the days of the month.
// The last valid day is covered by the table above.
TEST(DateTime, EveryDayRoundTrips) {
  for (int dayNo = -693593; dayNo <= 2958465; dayNo += 37) {
    const DateParts p = TDateTime(static_cast<double>(dayNo)).parts();
    ASSERT_EQ(TDateTime::fromDate(p.year, p.month, p.day).days(), dayNo);
  }
}

TEST(DateTime, Ordering) {
  EXPECT_LT(TDateTime::fromDate(2024, 1, 1), TDateTime::fromDate(2024, 1, 2));
  EXPECT_EQ(TDateTime::fromDate(2024, 1, 1), TDateTime(45292.0));
}

// ---- system clock ---------------------------------------------------------

TEST(DateTime, SysTimeConversions) {
  // No time zone is applied: noon on the system clock has to come out as the fraction .5.
  const auto noon = sys_days{2024y / March / 5} + 12h;
  EXPECT_EQ(TDateTime::fromSysTime(noon).days(), 45356.5);
  EXPECT_EQ(TDateTime(45356.5).toSysTime(), noon);

  // This lies before the clock's epoch, so its tick count is negative, and the time of day must
  // still be counted forward from midnight.
  const auto beforeDayZero = sys_days{1899y / December / 29} + 6h;
  EXPECT_EQ(TDateTime::fromSysTime(beforeDayZero).days(), -1.25);
  EXPECT_EQ(TDateTime(-1.25).toSysTime(), beforeDayZero);

  const auto withMs = sys_days{2024y / February / 29} + 23h + 59min + 59s + 999ms;
  EXPECT_EQ(TDateTime::fromSysTime(withMs).parts(), (DateParts{2024, 2, 29, 23, 59, 59, 999}));
  // time_point_cast truncates, so a result even one tick below .999 would show up here as .998.
  EXPECT_EQ(time_point_cast<milliseconds>(TDateTime::fromSysTime(withMs).toSysTime()), withMs);

  EXPECT_EQ(TDateTime(25569.0).toSysTime(), system_clock::time_point{});
  EXPECT_THROW(TDateTime(std::nan("")).toSysTime(), ConversionError);
}

TEST(DateTime, NowIsTheLocalTime) {
  const std::time_t tt = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  // The two platform functions take the same arguments in opposite order.
  localtime_s(&tm, &tt);
#else
  localtime_r(&tt, &tm);
#endif
  // std::tm counts years from 1900 and months from 0. Its whole seconds leave the millisecond at
  // 0.
  const TDateTime expected = TDateTime::fromParts(
      DateParts{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0});
  const double diffSeconds = (TDateTime::now().days() - expected.days()) * kSecondsPerDay;
  EXPECT_GE(diffSeconds, -0.5);
  // The margin covers the dropped fraction of a second and a slow machine, while a wrong time zone
  // would be off by many minutes.
  EXPECT_LT(diffSeconds, 5.0);
}

}  // namespace
}  // namespace rs
