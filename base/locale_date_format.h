#pragma once
// A locale's short date pattern in the module's date format terms: day,
// month and year tokens ("d", "dd", "m", "mm", "yy", "yyyy") with '/' for the
// date separator, which is returned apart (see FormatSettings).
//
// Two sources: the C library's D_FMT (POSIX strftime conversions, as
// "%m/%d/%Y") and Windows' LOCALE_SSHORTDATE (picture letters, as
// "M/d/yyyy"). Names of days and months have no place in a short date of
// digits: a month name becomes the month's number, a weekday or an era is
// left out. A pattern that does not give a day, a month and a year, or uses
// a conversion with no meaning here, gives nothing.
#include <optional>
#include <string>
#include <string_view>

namespace rs {

struct ShortDateFormat {
  std::string format;   // as FormatSettings::shortDateFormat
  char separator = '/';  // as FormatSettings::dateSeparator
};

std::optional<ShortDateFormat> shortDateFromPosix(std::string_view dFmt);
std::optional<ShortDateFormat> shortDateFromWindows(std::string_view pictureUtf8);

}  // namespace rs
