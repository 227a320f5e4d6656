#include "db/embedded/oracle_formats.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/date_time.h"
#include "base/errors.h"

namespace rs::db::embedded {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAlnum(char c) { return isDigit(c) || isAlpha(c) || static_cast<unsigned char>(c) >= 0x80; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

[[noreturn]] void invalidNumber() { throw DatabaseError("ORA-01722", "invalid number"); }

void stripTrailingZeros(std::string& digits) {
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
}

// Digits of a decimal's whole part ("" below 1) and of its fraction.
std::string wholeDigits(const Decimal& d) {
  if (d.exponent <= 0) return {};
  std::string s = d.digits.substr(0, std::min<size_t>(d.digits.size(), static_cast<size_t>(d.exponent)));
  s.append(static_cast<size_t>(d.exponent) - s.size(), '0');
  return s;
}
std::string fractionDigits(const Decimal& d) {
  if (d.exponent >= static_cast<int>(d.digits.size())) return {};
  if (d.exponent >= 0) return d.digits.substr(static_cast<size_t>(d.exponent));
  return std::string(static_cast<size_t>(-d.exponent), '0') + d.digits;
}

}  // namespace

// ---- Decimal ------------------------------------------------------------------

Decimal Decimal::fromDouble(double v) {
  Decimal d;
  if (v == 0 || !std::isfinite(v)) return d;
  d.negative = v < 0;
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
  // d.dddddddddddddde[+-]xx
  std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
  size_t e = s.find('e');
  d.digits.push_back(s[0]);
  for (size_t i = 2; i < e; ++i) d.digits.push_back(s[i]);
  int exp10 = 0;
  const char* p = s.data() + e + 1;
  if (*p == '+') ++p;
  std::from_chars(p, s.data() + s.size(), exp10);
  d.exponent = exp10 + 1;
  stripTrailingZeros(d.digits);
  return d;
}

Decimal Decimal::fromShortestDouble(double v) {
  if (v == 0 || !std::isfinite(v)) return Decimal{};
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  return *tryParseOracleNumber(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

Decimal Decimal::fromInt(int64_t v) {
  Decimal d;
  if (v == 0) return d;
  d.negative = v < 0;
  uint64_t u = d.negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  d.digits = std::to_string(u);
  d.exponent = static_cast<int>(d.digits.size());
  stripTrailingZeros(d.digits);
  return d;
}

double Decimal::toDouble() const {
  if (isZero()) return 0.0;
  std::string s = "0." + digits + "e" + std::to_string(exponent);
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec == std::errc::result_out_of_range) v = exponent > 0 ? HUGE_VAL : 0.0;
  return negative ? -v : v;
}

Decimal Decimal::rounded(int places) const {
  const long keep = static_cast<long>(exponent) + places;
  if (isZero() || keep >= static_cast<long>(digits.size())) return *this;
  Decimal r;
  r.negative = negative;
  if (keep < 0) return Decimal{};
  std::string kept = digits.substr(0, static_cast<size_t>(keep));
  int exp = exponent;
  if (digits[static_cast<size_t>(keep)] >= '5') {  // half away from zero
    size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0) {
      kept.insert(kept.begin(), '1');
      ++exp;
    } else {
      ++kept[i - 1];
    }
  }
  stripTrailingZeros(kept);
  if (kept.empty()) return Decimal{};
  r.digits = std::move(kept);
  r.exponent = exp;
  return r;
}

Decimal Decimal::truncated(int places) const {
  const long keep = static_cast<long>(exponent) + places;
  if (isZero() || keep >= static_cast<long>(digits.size())) return *this;
  if (keep <= 0) return Decimal{};
  Decimal r = *this;
  r.digits.resize(static_cast<size_t>(keep));
  stripTrailingZeros(r.digits);
  if (r.digits.empty()) return Decimal{};
  return r;
}

std::string oracleNumberText(const Decimal& d) {
  if (d.isZero()) return "0";
  std::string out = d.negative ? "-" : "";
  const int n = static_cast<int>(d.digits.size());
  if (d.exponent > 40 || d.exponent < -129) {
    // Scientific, as Oracle writes numbers too long for 40 characters.
    out += d.digits[0];
    if (n > 1) out += "." + d.digits.substr(1);
    int e = d.exponent - 1;
    out += e < 0 ? "E-" : "E+";
    out += std::to_string(std::abs(e));
    return out;
  }
  if (d.exponent <= 0) {
    out += "." + std::string(static_cast<size_t>(-d.exponent), '0') + d.digits;
  } else if (d.exponent >= n) {
    out += d.digits + std::string(static_cast<size_t>(d.exponent - n), '0');
  } else {
    out += d.digits.substr(0, static_cast<size_t>(d.exponent)) + "." + d.digits.substr(static_cast<size_t>(d.exponent));
  }
  return out;
}

std::string oracleNumberText(double v) {
  if (std::isnan(v)) return "Nan";
  if (std::isinf(v)) return v < 0 ? "-Inf" : "Inf";
  if (v == std::floor(v) && std::fabs(v) < 9.0e18) return std::to_string(static_cast<int64_t>(v));
  return oracleNumberText(Decimal::fromDouble(v));
}

std::optional<Decimal> tryParseOracleNumber(std::string_view text) {
  size_t i = 0, n = text.size();
  while (i < n && isBlank(text[i])) ++i;
  while (n > i && isBlank(text[n - 1])) --n;
  Decimal d;
  if (i < n && (text[i] == '+' || text[i] == '-')) d.negative = text[i++] == '-';
  std::string digits;
  long intDigits = 0;
  bool any = false;
  while (i < n && isDigit(text[i])) {
    digits += text[i++];
    ++intDigits;
    any = true;
  }
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && isDigit(text[i])) {
      digits += text[i++];
      any = true;
    }
  }
  if (!any) return std::nullopt;
  long exp = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negExp = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negExp = text[i++] == '-';
    if (i >= n || !isDigit(text[i])) return std::nullopt;
    while (i < n && isDigit(text[i])) {
      exp = exp * 10 + (text[i++] - '0');
      if (exp > 100000) return std::nullopt;
    }
    if (negExp) exp = -exp;
  }
  if (i != n) return std::nullopt;
  size_t lead = 0;
  while (lead < digits.size() && digits[lead] == '0') ++lead;
  if (lead == digits.size()) return Decimal{};
  d.digits = digits.substr(lead);
  d.exponent = static_cast<int>(intDigits - static_cast<long>(lead) + exp);
  stripTrailingZeros(d.digits);
  return d;
}

Decimal parseOracleNumber(std::string_view text) {
  auto d = tryParseOracleNumber(text);
  if (!d) invalidNumber();
  return *d;
}

// ---- number format models -----------------------------------------------------

std::string formatNumber(const Decimal& value, std::string_view format) {
  auto invalidFormat = [] { throw DatabaseError("ORA-01481", "invalid number format model"); };
  std::string f;
  for (char c : format) f += upper(c);
  bool fm = false;
  size_t i = 0;
  if (f.compare(0, 2, "FM") == 0) {
    fm = true;
    i = 2;
  }
  const size_t width = f.size() - i;  // for the overflow text
  bool signFirst = false, signLast = false, minusLast = false, dollar = false;
  struct Slot {
    char kind;  // '9', '0' or ',' (group separator)
  };
  std::vector<Slot> whole;
  std::string frac;  // '9' / '0' per place
  bool inFraction = false;
  if (i < f.size() && f[i] == 'S') {
    signFirst = true;
    ++i;
  }
  for (; i < f.size(); ++i) {
    const char c = f[i];
    if (c == '9' || c == '0') {
      if (inFraction)
        frac += c;
      else
        whole.push_back({c});
    } else if (c == ',' || c == 'G') {
      if (inFraction) invalidFormat();
      whole.push_back({','});
    } else if (c == '.' || c == 'D') {
      if (inFraction) invalidFormat();
      inFraction = true;
    } else if (c == '$') {
      dollar = true;
    } else if (c == 'S' && i + 1 == f.size() && !signFirst) {
      signLast = true;
    } else if (c == 'M' && i + 2 == f.size() && f[i + 1] == 'I') {
      minusLast = true;
      ++i;
    } else {
      invalidFormat();
    }
  }
  size_t wholeDigitsCount = 0;
  long firstZero = -1;  // position among the whole digits, from the left
  for (const Slot& s : whole) {
    if (s.kind == '0' && firstZero < 0) firstZero = static_cast<long>(wholeDigitsCount);
    if (s.kind != ',') ++wholeDigitsCount;
  }
  const int places = static_cast<int>(frac.size());
  Decimal v = value.rounded(places);
  if (v.isZero()) v.negative = false;
  const std::string w = wholeDigits(v);
  if (w.size() > wholeDigitsCount) return std::string(width + 1, '#');

  // Whole part: each digit slot prints a digit, a forced zero (from the
  // first '0' of the format on), or a blank; a group separator prints only
  // when a digit prints on its left.
  std::vector<char> ink(whole.size(), 0);
  {
    size_t digitPos = 0;  // from the right
    for (size_t k = whole.size(); k-- > 0;) {
      if (whole[k].kind == ',') continue;
      const long fromLeft = static_cast<long>(wholeDigitsCount - 1 - digitPos);
      if (digitPos < w.size())
        ink[k] = w[w.size() - 1 - digitPos];
      else if (firstZero >= 0 && fromLeft >= firstZero)
        ink[k] = '0';
      else if (digitPos == 0 && places == 0)
        ink[k] = '0';  // a zero value still shows its units
      ++digitPos;
    }
  }
  std::string body;
  bool inkLeft = false;
  for (size_t k = 0; k < whole.size(); ++k) {
    if (whole[k].kind == ',') {
      if (inkLeft)
        body += ',';
      else if (!fm)
        body += ' ';
    } else if (ink[k]) {
      body += ink[k];
      inkLeft = true;
    } else if (!fm) {
      body += ' ';
    }
  }
  if (places > 0) {
    std::string fd = fractionDigits(v);
    fd.resize(static_cast<size_t>(places), '0');
    if (fm) {
      const size_t lastZero = frac.find_last_of('0');
      const size_t keep = lastZero == std::string::npos ? 0 : lastZero + 1;
      while (fd.size() > keep && fd.back() == '0') fd.pop_back();
    }
    body += '.';
    body += fd;
  }
  if (dollar) {
    size_t firstInk = body.find_first_not_of(' ');
    body.insert(firstInk == std::string::npos ? body.size() : firstInk, "$");
  }
  // The sign.
  if (signFirst || signLast) {
    const char sign = v.negative ? '-' : '+';
    if (signFirst) {
      size_t firstInk = body.find_first_not_of(' ');
      body.insert(firstInk == std::string::npos ? body.size() : firstInk, 1, sign);
    } else {
      body += sign;
    }
  } else if (minusLast) {
    if (v.negative)
      body += '-';
    else if (!fm)
      body += ' ';
  } else {
    size_t firstInk = body.find_first_not_of(' ');
    if (firstInk == std::string::npos) firstInk = body.size();
    if (v.negative)
      body.insert(firstInk, 1, '-');
    else if (!fm)
      body.insert(firstInk, 1, ' ');
  }
  return body;
}

// ---- date format models -------------------------------------------------------

namespace {

enum class DateElem { Literal, Quoted, DD, MM, MON, MONTH, YYYY, YY, RR, RRRR, HH12, HH24, MI, SS, AM, DY, DAY, FM };

struct DatePart {
  DateElem kind;
  std::string text;  // Literal / Quoted: the text; others: the element as written
};

constexpr const char* kMonths[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                   "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
constexpr const char* kDays[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};

[[noreturn]] void badDateFormat() { throw DatabaseError("ORA-01821", "date format not recognized"); }

std::vector<DatePart> parseDateFormat(std::string_view fmt) {
  static constexpr std::pair<const char*, DateElem> kElems[] = {
      {"HH24", DateElem::HH24}, {"HH12", DateElem::HH12}, {"MONTH", DateElem::MONTH}, {"RRRR", DateElem::RRRR},
      {"YYYY", DateElem::YYYY}, {"A.M.", DateElem::AM},   {"P.M.", DateElem::AM},     {"HH", DateElem::HH12},
      {"MON", DateElem::MON},   {"MI", DateElem::MI},     {"MM", DateElem::MM},       {"DAY", DateElem::DAY},
      {"DY", DateElem::DY},     {"DD", DateElem::DD},     {"YY", DateElem::YY},       {"RR", DateElem::RR},
      {"SS", DateElem::SS},     {"AM", DateElem::AM},     {"PM", DateElem::AM},       {"FM", DateElem::FM}};
  std::vector<DatePart> out;
  size_t i = 0;
  while (i < fmt.size()) {
    const char c = fmt[i];
    if (c == '"') {
      size_t close = fmt.find('"', i + 1);
      if (close == std::string_view::npos) badDateFormat();
      out.push_back({DateElem::Quoted, std::string(fmt.substr(i + 1, close - i - 1))});
      i = close + 1;
      continue;
    }
    if (!isAlnum(c)) {
      out.push_back({DateElem::Literal, std::string(1, c)});
      ++i;
      continue;
    }
    bool matched = false;
    for (const auto& [name, kind] : kElems) {
      const size_t len = std::char_traits<char>::length(name);
      if (i + len > fmt.size()) continue;
      bool same = true;
      for (size_t k = 0; k < len && same; ++k) same = upper(fmt[i + k]) == name[k];
      if (!same) continue;
      out.push_back({kind, std::string(fmt.substr(i, len))});
      i += len;
      matched = true;
      break;
    }
    if (!matched) badDateFormat();
  }
  return out;
}

// Month and day names take the letter case of the element as written.
std::string cased(std::string_view name, std::string_view element) {
  std::string out(name);
  const bool lowerFirst = !element.empty() && element[0] >= 'a' && element[0] <= 'z';
  const bool lowerSecond = element.size() > 1 && element[1] >= 'a' && element[1] <= 'z';
  for (size_t k = 0; k < out.size(); ++k) {
    const bool lower = lowerFirst || (k > 0 && lowerSecond);
    if (lower && out[k] >= 'A' && out[k] <= 'Z') out[k] = static_cast<char>(out[k] - 'A' + 'a');
  }
  return out;
}

std::string padded(int v, int width, bool fm) {
  std::string s = std::to_string(v);
  if (!fm && static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
  return s;
}

}  // namespace

bool looksLikeDateFormat(std::string_view format) {
  std::string f;
  for (char c : format) f += upper(c);
  if (f.find_first_of("90") != std::string::npos) return false;
  for (const char* e : {"DD", "MM", "YY", "RR", "HH", "MI", "SS", "MON", "DY", "DAY", "AM", "PM"})
    if (f.find(e) != std::string::npos) return true;
  return false;
}

std::string formatDate(double days, std::string_view format) {
  DateParts p;
  try {
    p = TDateTime(days).parts();
  } catch (const ConversionError&) {
    throw DatabaseError("ORA-01841", "(full) year must be between -4713 and +9999, and not be 0");
  }
  const std::vector<DatePart> parts = parseDateFormat(format);
  // 1899-12-30 was a Saturday.
  const long dayNumber = static_cast<long>(std::floor(days));
  const int weekday = static_cast<int>(((dayNumber % 7) + 7 + 6) % 7);  // 0 = Sunday
  bool fm = false;
  std::string out;
  for (const DatePart& part : parts) {
    switch (part.kind) {
      case DateElem::Literal:
      case DateElem::Quoted: out += part.text; break;
      case DateElem::FM: fm = !fm; break;
      case DateElem::DD: out += padded(p.day, 2, fm); break;
      case DateElem::MM: out += padded(p.month, 2, fm); break;
      case DateElem::YYYY:
      case DateElem::RRRR: out += padded(p.year, 4, fm); break;
      case DateElem::YY:
      case DateElem::RR: out += padded(p.year % 100, 2, fm); break;
      case DateElem::HH24: out += padded(p.hour, 2, fm); break;
      case DateElem::HH12: out += padded(p.hour % 12 == 0 ? 12 : p.hour % 12, 2, fm); break;
      case DateElem::MI: out += padded(p.minute, 2, fm); break;
      case DateElem::SS: out += padded(p.second, 2, fm); break;
      case DateElem::AM: {
        const bool pm = p.hour >= 12;
        std::string v = part.text.size() == 4 ? (pm ? "P.M." : "A.M.") : (pm ? "PM" : "AM");
        out += cased(v, part.text);
        break;
      }
      case DateElem::MON: out += cased(std::string_view(kMonths[p.month - 1]).substr(0, 3), part.text); break;
      case DateElem::MONTH: {
        std::string m = cased(kMonths[p.month - 1], part.text);
        if (!fm) m.resize(9, ' ');
        out += m;
        break;
      }
      case DateElem::DY: out += cased(std::string_view(kDays[weekday]).substr(0, 3), part.text); break;
      case DateElem::DAY: {
        std::string d = cased(kDays[weekday], part.text);
        if (!fm) d.resize(9, ' ');
        out += d;
        break;
      }
    }
  }
  return out;
}

double parseDate(std::string_view text, std::string_view format, double today) {
  const std::vector<DatePart> parts = parseDateFormat(format);
  const DateParts now = TDateTime(today).parts();
  int year = now.year, month = now.month, day = 1, hour = 0, minute = 0, second = 0;
  bool twelveHour = false, pm = false;
  // Separators may be left out only where the text has none at all.
  bool textHasPunctuation = false;
  for (char c : text)
    if (!isAlnum(c) && !isBlank(c)) textHasPunctuation = true;

  size_t i = 0;
  const size_t n = text.size();
  bool lastNumberFull = true;
  auto skipBlanks = [&] {
    while (i < n && isBlank(text[i])) ++i;
  };
  auto number = [&](int maxDigits, int fullDigits) {
    skipBlanks();
    int v = 0, count = 0;
    while (i < n && count < maxDigits && isDigit(text[i])) {
      v = v * 10 + (text[i++] - '0');
      ++count;
    }
    if (count == 0)
      throw DatabaseError("ORA-01858", "a non-numeric character was found where a numeric was expected");
    lastNumberFull = count >= fullDigits;
    return std::pair<int, int>{v, count};
  };
  auto word = [&] {
    skipBlanks();
    std::string w;
    while (i < n && isAlpha(text[i])) w += upper(text[i++]);
    return w;
  };

  for (const DatePart& part : parts) {
    if (part.kind == DateElem::FM) continue;
    if (part.kind != DateElem::Literal && part.kind != DateElem::Quoted) {
      skipBlanks();
      if (i >= n) break;  // trailing fields may be left out
    }
    switch (part.kind) {
      case DateElem::FM: break;
      case DateElem::Literal: {
        if (i >= n) break;
        const char c = text[i];
        if (isBlank(part.text[0])) {
          skipBlanks();
        } else if (!isAlnum(c)) {
          ++i;
        } else if (!(lastNumberFull && !textHasPunctuation)) {
          throw DatabaseError("ORA-01861", "literal does not match format string");
        }
        break;
      }
      case DateElem::Quoted: {
        for (char c : part.text) {
          if (i < n && upper(text[i]) == upper(c))
            ++i;
          else
            throw DatabaseError("ORA-01861", "literal does not match format string");
        }
        break;
      }
      case DateElem::DD: day = number(2, 2).first; break;
      case DateElem::MM: {
        if (i < n && isAlpha(text[i])) {  // Oracle also reads a month name for MM
          std::string w = word();
          month = 0;
          for (int m = 0; m < 12; ++m)
            if (w == kMonths[m] || w == std::string_view(kMonths[m]).substr(0, 3)) month = m + 1;
          if (month == 0) throw DatabaseError("ORA-01843", "not a valid month");
        } else {
          month = number(2, 2).first;
        }
        break;
      }
      case DateElem::MON:
      case DateElem::MONTH: {
        std::string w = word();
        month = 0;
        for (int m = 0; m < 12; ++m)
          if (!w.empty() && (w == kMonths[m] || w == std::string_view(kMonths[m]).substr(0, 3))) month = m + 1;
        if (month == 0) throw DatabaseError("ORA-01843", "not a valid month");
        lastNumberFull = true;
        break;
      }
      case DateElem::YYYY:
      case DateElem::RRRR: {
        auto [v, count] = number(4, 4);
        if (part.kind == DateElem::RRRR && count <= 2) v = (now.year / 100) * 100 + v;
        year = v;
        break;
      }
      case DateElem::YY: year = (now.year / 100) * 100 + number(2, 2).first; break;
      case DateElem::RR: {
        auto [v, count] = number(4, 2);
        if (count <= 2) {
          // Two digits: the century that puts the year nearest today's.
          const int century = now.year / 100, current = now.year % 100;
          int c = century;
          if (v < 50 && current >= 50) c = century + 1;
          if (v >= 50 && current < 50) c = century - 1;
          v = c * 100 + v;
        }
        year = v;
        break;
      }
      case DateElem::HH24: hour = number(2, 2).first; break;
      case DateElem::HH12:
        hour = number(2, 2).first;
        twelveHour = true;
        break;
      case DateElem::MI: minute = number(2, 2).first; break;
      case DateElem::SS: second = number(2, 2).first; break;
      case DateElem::AM: {
        std::string w;
        skipBlanks();
        while (i < n && (isAlpha(text[i]) || text[i] == '.')) w += upper(text[i++]);
        if (w == "AM" || w == "A.M.")
          pm = false;
        else if (w == "PM" || w == "P.M.")
          pm = true;
        else
          throw DatabaseError("ORA-01855", "AM/A.M. or PM/P.M. required");
        twelveHour = true;
        break;
      }
      case DateElem::DY:
      case DateElem::DAY: {
        std::string w = word();
        bool ok = false;
        for (const char* d : kDays)
          if (!w.empty() && (w == d || w == std::string_view(d).substr(0, 3))) ok = true;
        if (!ok) throw DatabaseError("ORA-01846", "not a valid day of the week");
        break;
      }
    }
  }
  skipBlanks();
  if (i < n) throw DatabaseError("ORA-01830", "date format picture ends before converting entire input string");
  if (year < 1 || year > 9999)
    throw DatabaseError("ORA-01841", "(full) year must be between -4713 and +9999, and not be 0");
  if (month < 1 || month > 12) throw DatabaseError("ORA-01843", "not a valid month");
  if (day < 1 || day > 31) throw DatabaseError("ORA-01847", "day of month must be between 1 and last day of month");
  if (twelveHour) {
    if (hour < 1 || hour > 12) throw DatabaseError("ORA-01849", "hour must be between 1 and 12");
    hour = hour % 12 + (pm ? 12 : 0);
  } else if (hour > 23) {
    throw DatabaseError("ORA-01850", "hour must be between 0 and 23");
  }
  if (minute > 59) throw DatabaseError("ORA-01851", "minutes must be between 0 and 59");
  if (second > 59) throw DatabaseError("ORA-01852", "seconds must be between 0 and 59");
  if (!isValidDate(year, month, day)) throw DatabaseError("ORA-01839", "date not valid for month specified");
  return TDateTime::fromParts({year, month, day, hour, minute, second, 0}).days();
}

}  // namespace rs::db::embedded
