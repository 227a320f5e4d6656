#include "base/date_time.h"

#include <cmath>
#include <ctime>
#include <limits>
#include <string>

#include "base/errors.h"

namespace rs {

namespace {

using namespace std::chrono;

constexpr sys_days kEpoch{year{1899} / December / 30};
constexpr int64_t kMsPerDay = 86'400'000;
constexpr int64_t kUsPerDay = 86'400'000'000;
// Day numbers of 0001-01-01 and 9999-12-31.
constexpr int64_t kMinDay = (sys_days{year{1} / January / 1} - kEpoch).count();
constexpr int64_t kMaxDay = (sys_days{year{9999} / December / 31} - kEpoch).count();
static_assert(kMinDay == -693593 && kMaxDay == 2958465);

[[noreturn]] void throwInvalid(const std::string& what) {
  throw ConversionError(formatMessage("'%s' is not a valid date", {what}));
}

std::string partsText(const DateParts& p) {
  return std::to_string(p.year) + "-" + std::to_string(p.month) + "-" + std::to_string(p.day) + " " +
         std::to_string(p.hour) + ":" + std::to_string(p.minute) + ":" + std::to_string(p.second) + "." +
         std::to_string(p.millisecond);
}

// The day number of a valid date.
int64_t dayNumber(int y, int m, int d) {
  const sys_days sd{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}};
  return (sd - kEpoch).count();
}

// Day number and time of day (0 <= frac < 1) combined by the convention.
double combine(int64_t dayNo, double frac) {
  const double whole = static_cast<double>(dayNo);
  return dayNo < 0 ? whole - frac : whole + frac;
}

}  // namespace

bool isValidDate(int y, int m, int d) {
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return false;
  return year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}}.ok();
}

TDateTime TDateTime::fromDate(int y, int m, int d) {
  if (!isValidDate(y, m, d))
    throwInvalid(std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d));
  return TDateTime(static_cast<double>(dayNumber(y, m, d)));
}

TDateTime TDateTime::fromParts(const DateParts& p) {
  if (!isValidDate(p.year, p.month, p.day) || p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 ||
      p.second < 0 || p.second > 59 || p.millisecond < 0 || p.millisecond > 999)
    throwInvalid(partsText(p));
  const int64_t ms = ((p.hour * 60LL + p.minute) * 60 + p.second) * 1000 + p.millisecond;
  return TDateTime(combine(dayNumber(p.year, p.month, p.day), static_cast<double>(ms) / kMsPerDay));
}

TDateTime TDateTime::fromSysTime(system_clock::time_point t) {
  const auto us = floor<microseconds>(t);
  const sys_days d = floor<std::chrono::days>(us);
  const int64_t tod = (us - d).count();  // 0 <= tod < one day, in microseconds
  return TDateTime(combine((d - kEpoch).count(), static_cast<double>(tod) / kUsPerDay));
}

TDateTime TDateTime::now() {
  const auto t = system_clock::now();
  const std::time_t tt = system_clock::to_time_t(t);
  std::tm tm{};
#ifdef _WIN32
  if (localtime_s(&tm, &tt) != 0) throw Error("The local time cannot be read");
#else
  if (localtime_r(&tt, &tm) == nullptr) throw Error("The local time cannot be read");
#endif
  auto ms = duration_cast<milliseconds>(t - system_clock::from_time_t(tt)).count();
  if (ms < 0 || ms > 999) ms = 0;  // to_time_t may round instead of truncating
  DateParts p;
  p.year = tm.tm_year + 1900;
  p.month = tm.tm_mon + 1;
  p.day = tm.tm_mday;
  p.hour = tm.tm_hour;
  p.minute = tm.tm_min;
  p.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second
  p.millisecond = static_cast<int>(ms);
  return fromParts(p);
}

TDateTime TDateTime::dateOnly() const { return TDateTime(std::trunc(days_) + 0.0); }

DateParts TDateTime::parts() const {
  // Generous bounds first so that the integer conversions below are safe.
  if (!std::isfinite(days_) || days_ < kMinDay - 1 || days_ > kMaxDay + 1)
    throw ConversionError(formatMessage("'%s' is not a valid date-time", {std::to_string(days_)}));
  const double whole = std::trunc(days_);
  const double frac = std::fabs(days_ - whole);  // exact in binary floating point
  int64_t dayNo = static_cast<int64_t>(whole);
  int64_t ms = std::llround(frac * kMsPerDay);
  if (ms >= kMsPerDay) {  // 23:59:59.9995 and later: 00:00 of the next calendar day
    ms -= kMsPerDay;
    dayNo += 1;
  }
  if (dayNo < kMinDay || dayNo > kMaxDay)
    throw ConversionError(formatMessage("'%s' is not a valid date-time", {std::to_string(days_)}));
  const year_month_day ymd{kEpoch + std::chrono::days{dayNo}};
  DateParts p;
  p.year = static_cast<int>(ymd.year());
  p.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  p.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  p.millisecond = static_cast<int>(ms % 1000);
  ms /= 1000;
  p.second = static_cast<int>(ms % 60);
  ms /= 60;
  p.minute = static_cast<int>(ms % 60);
  p.hour = static_cast<int>(ms / 60);
  return p;
}

namespace {

// Microseconds since 1970-01-01 00:00:00 of a day count; the whole range
// 0001..9999 fits in 64 bits.
int64_t microsecondsSinceUnixEpoch(double days) {
  if (!std::isfinite(days) || days < kMinDay - 1 || days > kMaxDay + 1)
    throw ConversionError(formatMessage("'%s' is not a valid date-time", {std::to_string(days)}));
  const double whole = std::trunc(days);
  const double frac = std::fabs(days - whole);
  const int64_t dayNo = static_cast<int64_t>(whole);
  return (dayNo + (kEpoch.time_since_epoch().count())) * kUsPerDay + std::llround(frac * kUsPerDay);
}

}  // namespace

system_clock::time_point TDateTime::toSysTime() const {
  // The system clock's own duration may be finer than microseconds
  // (nanoseconds cover 1678..2262 only).
  const int64_t us = microsecondsSinceUnixEpoch(days_);
  using Dur = system_clock::duration;
  const auto limit = duration_cast<microseconds>(Dur::max()).count() - 1;
  if (us > limit || us < -limit)
    throw ConversionError(formatMessage("'%s' is outside the system clock's range", {std::to_string(days_)}));
  return system_clock::time_point{duration_cast<Dur>(microseconds{us})};
}

sys_seconds TDateTime::toSysSeconds() const {
  return floor<seconds>(sys_time<microseconds>{microseconds{microsecondsSinceUnixEpoch(days_)}});
}

}  // namespace rs
