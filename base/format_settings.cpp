#include "base/format_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "base/clock.h"
#include "base/errors.h"
#include "base/locale_date_format.h"
#include "base/text_encoding.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#endif

namespace rs {

namespace {

bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A separator the module can use: one printable ASCII character that is no
// letter or digit.
bool usableSeparator(char32_t c) {
  return c >= 0x20 && c < 0x7F && !isDigit(static_cast<char>(c)) &&
         !((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

// A thousands separator that is a kind of no-break space is written as ' ',
// the Swiss right single quotation mark as the ASCII apostrophe.
std::optional<char> thousandsSeparator(char32_t c) {
  if (c == 0x00A0 || c == 0x202F || c == 0x2009) return ' ';
  if (c == 0x2019) return '\'';
  if (usableSeparator(c)) return static_cast<char>(c);
  return std::nullopt;
}

std::optional<char> plainSeparator(char32_t c) {
  if (usableSeparator(c)) return static_cast<char>(c);
  return std::nullopt;
}

#ifdef _WIN32

// The single character of a locale item, or 0 when it is empty or longer.
char32_t localeChar(LCTYPE type) {
  wchar_t buf[16] = {};
  const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buf, 16);
  if (n != 2) return 0;  // the count includes the terminating null
  return static_cast<char32_t>(buf[0]);
}

#else

// Decodes a separator string of the locale: one character (ASCII, or a
// UTF-8 encoded no-break space or right single quotation mark), or 0.
char32_t localeChar(const char* s) {
  if (s == nullptr) return 0;
  const std::string_view v(s);
  if (v.size() == 1) return static_cast<unsigned char>(v[0]) < 0x80 ? static_cast<char32_t>(v[0]) : 0;
  if (v == "\xC2\xA0") return 0x00A0;
  if (v == "\xE2\x80\xAF") return 0x202F;
  if (v == "\xE2\x80\x89") return 0x2009;
  if (v == "\xE2\x80\x99") return 0x2019;
  return 0;
}

class LocaleHandle {
 public:
  LocaleHandle(int mask, const char* name) : loc_(newlocale(mask, name, static_cast<locale_t>(0))) {}
  ~LocaleHandle() {
    if (loc_ != static_cast<locale_t>(0)) freelocale(loc_);
  }
  LocaleHandle(const LocaleHandle&) = delete;
  LocaleHandle& operator=(const LocaleHandle&) = delete;
  explicit operator bool() const { return loc_ != static_cast<locale_t>(0); }
  locale_t get() const { return loc_; }

 private:
  locale_t loc_;
};

// The locale name that governs a category by POSIX rules: LC_ALL, then the
// category's own variable, then LANG; empty for none.
std::string localeNameFor(const char* categoryVariable) {
  for (const char* var : {"LC_ALL", categoryVariable, "LANG"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0') return v;
  }
  return {};
}

// "C" and "POSIX" are no regional setting: the defaults stay.
bool isCLocale(const std::string& name) {
  return name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

#endif

}  // namespace

FormatSettings readSystemFormatSettings() {
  FormatSettings fs;
  std::optional<char> decimal, thousands;
  std::optional<ShortDateFormat> shortDateFormat;
#ifdef _WIN32
  decimal = plainSeparator(localeChar(LOCALE_SDECIMAL));
  thousands = thousandsSeparator(localeChar(LOCALE_STHOUSAND));
  if (auto d = plainSeparator(localeChar(LOCALE_SDATE))) fs.dateSeparator = *d;
  if (auto t = plainSeparator(localeChar(LOCALE_STIME))) fs.timeSeparator = *t;
  wchar_t picture[80] = {};
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SSHORTDATE, picture, 80) > 1) {
    shortDateFormat = shortDateFromWindows(wideToUtf8(picture));
  }
#else
  if (const std::string name = localeNameFor("LC_NUMERIC"); !isCLocale(name)) {
    LocaleHandle loc(LC_NUMERIC_MASK, name.c_str());
    if (loc) {
      decimal = plainSeparator(localeChar(nl_langinfo_l(RADIXCHAR, loc.get())));
      thousands = thousandsSeparator(localeChar(nl_langinfo_l(THOUSEP, loc.get())));
    }
  }
  if (const std::string name = localeNameFor("LC_TIME"); !isCLocale(name)) {
    LocaleHandle loc(LC_TIME_MASK, name.c_str());
    if (loc) shortDateFormat = shortDateFromPosix(nl_langinfo_l(D_FMT, loc.get()));
  }
#endif
  if (shortDateFormat) {
    fs.shortDateFormat = shortDateFormat->format;
    fs.dateSeparator = shortDateFormat->separator;
  }
  if (decimal) fs.decimalSeparator = *decimal;
  if (thousands) fs.thousandSeparator = *thousands;
  if (fs.thousandSeparator == fs.decimalSeparator) fs.thousandSeparator = fs.decimalSeparator == '.' ? ',' : '.';
  return fs;
}

FormatSettings& moduleFormatSettings() {
  static FormatSettings settings;
  return settings;
}

FormatSettings& userFormatSettings() {
  static FormatSettings settings;
  return settings;
}

namespace {

void appendNumber(std::string& out, int value, int width) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  for (int n = static_cast<int>(r.ptr - buf); n < width; ++n) out.push_back('0');
  out.append(buf, r.ptr);
}

}  // namespace

std::string formatDateTime(const std::string& format, TDateTime t, const FormatSettings& fs) {
  const DateParts p = t.parts();
  std::string out;
  out.reserve(format.size() + 8);
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    const char lc = lowerAscii(c);
    std::size_t run = 1;
    while (i + run < format.size() && lowerAscii(format[i + run]) == lc) ++run;
    switch (lc) {
      case 'y':
        if (run <= 2)
          appendNumber(out, p.year % 100, 2);
        else
          appendNumber(out, p.year, 4);
        i += run;
        continue;
      case 'd':
      case 'm':
      case 'h':
      case 'n':
      case 's': {
        const int value = lc == 'd' ? p.day : lc == 'm' ? p.month : lc == 'h' ? p.hour : lc == 'n' ? p.minute : p.second;
        const int width = run >= 2 ? 2 : 1;
        appendNumber(out, value, width);
        i += static_cast<std::size_t>(width);
        continue;
      }
      case '/':
        out.push_back(fs.dateSeparator);
        break;
      case ':':
        out.push_back(fs.timeSeparator);
        break;
      default:
        out.push_back(c);
        break;
    }
    ++i;
  }
  return out;
}

std::string dateToStr(TDateTime t, const FormatSettings& fs) { return formatDateTime(fs.shortDateFormat, t, fs); }

bool tryStrToDate(const std::string& text, const FormatSettings& fs, TDateTime& out) {
  // The order of day, month and year in the short date format (DMY if it
  // does not name all three).
  char order[3] = {};
  int found = 0;
  for (char c : fs.shortDateFormat) {
    const char lc = lowerAscii(c);
    if ((lc == 'd' || lc == 'm' || lc == 'y') && std::memchr(order, lc, static_cast<std::size_t>(found)) == nullptr &&
        found < 3)
      order[found++] = lc;
  }
  if (found != 3) {
    order[0] = 'd';
    order[1] = 'm';
    order[2] = 'y';
  }

  std::size_t b = 0, e = text.size();
  while (b < e && isBlank(text[b])) ++b;
  while (e > b && isBlank(text[e - 1])) --e;
  const std::string_view s(text.data() + b, e - b);

  int values[3] = {};
  std::size_t pos = 0;
  for (int k = 0; k < 3; ++k) {
    std::size_t end = pos;
    while (end < s.size() && isDigit(s[end])) ++end;
    const std::size_t len = end - pos;
    const bool isYear = order[k] == 'y';
    if (isYear ? (len != 2 && len != 4) : (len < 1 || len > 2)) return false;
    int v = 0;
    for (std::size_t j = pos; j < end; ++j) v = v * 10 + (s[j] - '0');
    if (isYear && len == 2) {
      // TwoDigitYearCenturyWindow: the 100 years from (current year - 50).
      const int pivot = localNow().parts().year - kTwoDigitYearCenturyWindow;
      v += pivot / 100 * 100;
      if (v < pivot) v += 100;
    }
    values[k] = v;
    pos = end;
    if (k < 2) {
      if (pos >= s.size() || s[pos] != fs.dateSeparator) return false;
      ++pos;
    }
  }
  if (pos != s.size()) return false;

  int y = 0, m = 0, d = 0;
  for (int k = 0; k < 3; ++k) (order[k] == 'd' ? d : order[k] == 'm' ? m : y) = values[k];
  if (!isValidDate(y, m, d)) return false;
  out = TDateTime::fromDate(y, m, d);
  return true;
}

std::string formatNumber(double value, int decimals, bool thousands, const FormatSettings& fs) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (decimals < 0) decimals = 0;
  const bool negative = std::signbit(value);

  // 15 significant digits: d.dddddddddddddde[+-]x
  constexpr int kDigits = 15;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, kDigits - 1);
  std::string digits;  // the significant digits, without the point
  int exponent = 0;
  {
    const char* p = buf;
    for (; p != r.ptr && *p != 'e'; ++p)
      if (isDigit(*p)) digits.push_back(*p);
    if (p != r.ptr) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, exponent);
  }
  // value = 0.d1d2...d15 * 10^(intDigits)
  int intDigits = exponent + 1;

  // Keep intDigits + decimals digits, rounding half away from zero.
  const int keep = intDigits + decimals;
  if (keep < 0) {
    digits.clear();
  } else if (keep < static_cast<int>(digits.size())) {
    const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
    digits.resize(static_cast<std::size_t>(keep));
    if (up) {
      int k = keep - 1;
      while (k >= 0 && digits[static_cast<std::size_t>(k)] == '9') digits[static_cast<std::size_t>(k--)] = '0';
      if (k >= 0) {
        ++digits[static_cast<std::size_t>(k)];
      } else {
        digits.insert(digits.begin(), '1');
        ++intDigits;
      }
    }
  }
  // Align: exactly max(intDigits, 0) integer digits and `decimals` fraction digits.
  std::string intPart, fracPart;
  if (intDigits > 0) {
    intPart = digits.substr(0, std::min<std::size_t>(digits.size(), static_cast<std::size_t>(intDigits)));
    intPart.append(static_cast<std::size_t>(intDigits) - intPart.size(), '0');
    if (digits.size() > static_cast<std::size_t>(intDigits)) fracPart = digits.substr(static_cast<std::size_t>(intDigits));
  } else {
    fracPart.assign(static_cast<std::size_t>(-intDigits), '0');
    fracPart += digits;
  }
  if (fracPart.size() > static_cast<std::size_t>(decimals)) fracPart.resize(static_cast<std::size_t>(decimals));
  fracPart.append(static_cast<std::size_t>(decimals) - fracPart.size(), '0');
  const std::size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? "0" : intPart.substr(nz);

  const bool isZero = intPart == "0" && fracPart.find_first_not_of('0') == std::string::npos;
  std::string out;
  out.reserve(intPart.size() * 4 / 3 + fracPart.size() + 3);
  if (negative && !isZero) out.push_back('-');
  if (thousands) {
    const std::size_t n = intPart.size();
    for (std::size_t k = 0; k < n; ++k) {
      if (k > 0 && (n - k) % 3 == 0) out.push_back(fs.thousandSeparator);
      out.push_back(intPart[k]);
    }
  } else {
    out += intPart;
  }
  if (decimals > 0) {
    out.push_back(fs.decimalSeparator);
    out += fracPart;
  }
  return out;
}

}  // namespace rs
