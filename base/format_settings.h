#pragma once
// The module's own regional settings. They are read from the system once at
// load and kept to the module: nothing here calls setlocale or writes the
// host's settings back. Conversions that must follow the user's locale take
// these settings explicitly.
#include <string>

#include "base/date_time.h"

namespace rs {

struct FormatSettings {
  char decimalSeparator = ',';
  char thousandSeparator = '.';
  char dateSeparator = '/';
  char timeSeparator = ':';
  // Letters d, m, y give the day, month and year; '/' stands for the date
  // separator. The module sets "dd/mm/yyyy" at load.
  std::string shortDateFormat = "dd/mm/yyyy";
};

// Reads the user's regional settings from the system (GetLocaleInfoEx on
// Windows; on other systems the C library's locale database for the locales
// named by LC_ALL / LC_NUMERIC / LC_TIME / LANG, queried without changing the
// process locale). Falls back to the defaults above for anything it cannot
// read.
// Details: the separators are single ASCII characters; a no-break space
// (U+00A0, U+202F, U+2009) as thousands separator becomes ' ' and U+2019
// (Swiss) becomes '\'', anything else that is not one ASCII character keeps
// the default. The "C"/"POSIX" locale counts as no regional setting
// (defaults kept). The thousands separator never equals the decimal
// separator (',' or '.' is taken instead). shortDateFormat and
// dateSeparator are the locale's short date (LOCALE_SSHORTDATE, or D_FMT of
// the LC_TIME locale; see locale_date_format.h), so en_US gives
// "mm/dd/yyyy"; on non-Windows systems the time separator stays ':'.
FormatSettings readSystemFormatSettings();

// The settings the module uses: a function-local static holding the
// defaults above until the module's load sequence assigns the user's
// settings to it, with the module's own short date format "dd/mm/yyyy".
FormatSettings& moduleFormatSettings();

// The user's settings as read at load, short date format included: what
// the report engine formats dates without a display format with (the
// date of "Emissão:", DATA_ABATE of the entries list).
FormatSettings& userFormatSettings();

// "dd/mm/yyyy"-style formatting with the separators of `fs`. Letters other
// than d, m, y, h, n, s and separators are copied as they are.
// Supported tokens: d dd m mm yy yyyy h hh n nn s ss, '/' and ':' separators.
// Letters are case-insensitive (m is always the month, n the minute). A run
// of y is the two-digit year when 1-2 long, the four-digit year when longer;
// longer runs of the other letters are read as pairs ("ddd" = "dd" "d").
// Throws ConversionError if `t` is no valid date-time (see TDateTime::parts).
std::string formatDateTime(const std::string& format, TDateTime t, const FormatSettings& fs);
std::string dateToStr(TDateTime t, const FormatSettings& fs);  // shortDateFormat

// Parses text in `fs.shortDateFormat` (day, month and year in that format's
// order, separated by the date separator). Returns false when the text is no
// valid date.
// Details: blanks (characters up to ' ') around the text are ignored; day and
// month have 1 or 2 digits, the year 4 digits or 2. A two-digit year is put
// in the century window of the ERP's platform (TwoDigitYearCenturyWindow =
// 50): the 100 years starting 50 years before the current year of
// localNow(), so in 2025 "75" is 1975 and "74" is 2074. `out` is left
// unchanged on failure.
bool tryStrToDate(const std::string& text, const FormatSettings& fs, TDateTime& out);
inline constexpr int kTwoDigitYearCenturyWindow = 50;

// Number formatting with the locale's separators: `decimals` digits after the
// decimal separator, thousands grouped when `thousands` is set.
// Details: the value is first taken to 15 significant decimal digits (as the
// ERP's platform formats doubles, so 1.005 is 1.005 and not
// 1.00499999999999989...), then rounded half away from zero at `decimals`
// digits (a negative `decimals` counts as 0). A value that rounds to zero has
// no minus sign. NaN and infinities give "NAN", "INF" and "-INF".
std::string formatNumber(double value, int decimals, bool thousands, const FormatSettings& fs);

}  // namespace rs
