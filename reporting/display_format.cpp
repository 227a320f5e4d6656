#include "reporting/display_format.h"

#include <charconv>
#include <cmath>

#include "db/row_set.h"

namespace rs::reporting {
namespace {

// Splits a pattern at ';' outside quotes.
std::vector<std::string> splitSections(std::string_view p) {
  std::vector<std::string> out(1);
  char quote = 0;
  for (char c : p) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      out.emplace_back();
      continue;
    }
    out.back().push_back(c);
  }
  return out;
}

// Length in bytes of the UTF-8 character starting at s[i].
size_t charLength(std::string_view s, size_t i) {
  size_t n = 1;
  while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

bool isPlace(char c) {
  switch (c) {
    case '0': case '9': case '#': case 'L': case 'l': case 'A': case 'a': case 'C': case 'c':
      return true;
    default:
      return false;
  }
}

}  // namespace

DisplayFormat::DisplayFormat(std::string_view pattern) : pattern_(pattern) {
  if (pattern_.empty()) return;
  parseNumber();
  parseMask();
}

void DisplayFormat::parseNumber() {
  for (const std::string& text : splitSections(pattern_)) {
    NumberSection s;
    bool seenPlace = false, seenPoint = false;
    int decimals = 0;
    char quote = 0;
    for (char c : text) {
      std::string& literal = seenPlace ? s.suffix : s.prefix;
      if (quote) {
        if (c == quote)
          quote = 0;
        else
          literal.push_back(c);
        continue;
      }
      switch (c) {
        case '\'':
        case '"':
          quote = c;
          break;
        case '0':
        case '#':
          seenPlace = true;
          s.empty = false;
          if (seenPoint) {
            ++decimals;
            if (c == '0') s.minDecimals = decimals;
          } else if (c == '0') {
            ++s.minIntDigits;
          }
          break;
        case '.':
          if (seenPoint) literal.push_back(c);
          seenPoint = true;
          break;
        case ',':
          s.thousands = true;
          break;
        default:
          literal.push_back(c);
      }
    }
    s.maxDecimals = decimals;
    if (!s.prefix.empty() || !s.suffix.empty()) s.empty = false;
    sections_.push_back(std::move(s));
  }
}

void DisplayFormat::parseMask() {
  size_t i = 0;
  const std::string& p = pattern_;
  for (; i < p.size() && p[i] != ';'; ++i) {
    const char c = p[i];
    if (c == '\\' && i + 1 < p.size()) {
      mask_.push_back({MaskKind::Literal, p[++i]});
    } else if (isPlace(c)) {
      mask_.push_back({MaskKind::Place, 0});
    } else if (c == '/') {
      mask_.push_back({MaskKind::DateSeparator, 0});
    } else if (c == ':') {
      mask_.push_back({MaskKind::TimeSeparator, 0});
    } else if (c == '_') {
      mask_.push_back({MaskKind::Literal, ' '});
    } else if (c != '!' && c != '<' && c != '>') {
      mask_.push_back({MaskKind::Literal, c});
    }
  }
  if (i >= p.size()) return;  // no fields: literals saved, '_' blanks
  const size_t saveStart = i + 1;
  const size_t saveEnd = p.find(';', saveStart);
  const std::string_view save = std::string_view(p).substr(saveStart, saveEnd - saveStart);
  maskSavesLiterals_ = save != "0";
  if (saveEnd == std::string::npos) return;
  maskBlank_ = saveEnd + 1 < p.size() ? p[saveEnd + 1] : ' ';
}

std::string DisplayFormat::formatSection(const NumberSection& s, double absValue, const FormatSettings& fs) const {
  std::string digits = rs::formatNumber(absValue, s.maxDecimals, false, fs);
  std::string intPart = digits, fracPart;
  if (s.maxDecimals > 0) {
    const size_t point = digits.rfind(fs.decimalSeparator);
    intPart = digits.substr(0, point);
    fracPart = digits.substr(point + 1);
    while (static_cast<int>(fracPart.size()) > s.minDecimals && fracPart.back() == '0') fracPart.pop_back();
  }
  if (s.minIntDigits == 0 && intPart == "0") intPart.clear();
  if (static_cast<int>(intPart.size()) < s.minIntDigits)
    intPart.insert(0, static_cast<size_t>(s.minIntDigits) - intPart.size(), '0');

  std::string out = s.prefix;
  const size_t n = intPart.size();
  for (size_t k = 0; k < n; ++k) {
    if (s.thousands && k > 0 && (n - k) % 3 == 0) out.push_back(fs.thousandSeparator);
    out.push_back(intPart[k]);
  }
  if (!fracPart.empty()) {
    out.push_back(fs.decimalSeparator);
    out += fracPart;
  }
  out += s.suffix;
  return out;
}

std::string DisplayFormat::formatNumber(double value, const FormatSettings& fs) const {
  if (sections_.empty() || std::isnan(value) || std::isinf(value)) return plainNumberText(value, fs);
  const NumberSection& first = sections_[0];
  const bool negative = value < 0;
  const NumberSection* chosen = &first;
  if (negative && sections_.size() >= 2 && !sections_[1].empty) chosen = &sections_[1];
  // Zero is decided at the decimals of the section the sign selects.
  const std::string rounded = rs::formatNumber(std::fabs(value), chosen->maxDecimals, false, fs);
  const bool isZero = rounded.find_first_not_of(std::string("0") + fs.decimalSeparator) == std::string::npos;
  if (isZero) {
    const NumberSection& zero = sections_.size() >= 3 && !sections_[2].empty ? sections_[2] : first;
    return formatSection(zero, 0.0, fs);
  }
  std::string out = formatSection(*chosen, std::fabs(value), fs);
  if (negative && chosen == &first) out.insert(0, 1, '-');
  return out;
}

std::string DisplayFormat::formatDate(TDateTime value, const FormatSettings& fs) const {
  if (pattern_.empty()) {
    std::string out = dateToStr(value, fs);
    const DateParts p = value.parts();
    if (p.hour != 0 || p.minute != 0 || p.second != 0) out += ' ' + formatDateTime("hh:nn:ss", value, fs);
    return out;
  }
  return formatDateTime(pattern_, value, fs);
}

std::string DisplayFormat::formatText(std::string_view value, const FormatSettings& fs) const {
  if (mask_.empty() || value.empty()) return std::string(value);
  std::string out;
  out.reserve(value.size() + mask_.size());
  size_t at = 0;  // next unused byte of the value
  auto takeChar = [&] {
    const size_t n = charLength(value, at);
    out.append(value.substr(at, n));
    at += n;
  };
  for (const MaskItem& item : mask_) {
    if (item.kind == MaskKind::Place) {
      if (at < value.size())
        takeChar();
      else
        out.push_back(maskBlank_);
      continue;
    }
    switch (item.kind) {
      case MaskKind::DateSeparator: out.push_back(fs.dateSeparator); break;
      case MaskKind::TimeSeparator: out.push_back(fs.timeSeparator); break;
      default: out.push_back(item.literal); break;
    }
    // A value with saved literals holds this literal at this place.
    if (maskSavesLiterals_ && at < value.size()) at += charLength(value, at);
  }
  out.append(value.substr(std::min(at, value.size())));
  return out;
}

std::string DisplayFormat::formatField(const db::Field& field, const FormatSettings& fs) const {
  const db::Cell& cell = field.cell();
  if (std::holds_alternative<std::monostate>(cell)) return {};
  switch (field.type()) {
    case db::FieldType::DateTime:
      return formatDate(field.asDateTime(), fs);
    case db::FieldType::SByte:
    case db::FieldType::Int16:
    case db::FieldType::Int32:
    case db::FieldType::Int64:
    case db::FieldType::Double:
      if (auto* i = std::get_if<int64_t>(&cell); i && sections_.empty()) return std::to_string(*i);
      return formatNumber(field.asFloat(), fs);
    default:
      break;
  }
  if (auto* s = std::get_if<std::string>(&cell)) return formatText(*s, fs);
  if (auto* i = std::get_if<int64_t>(&cell)) return sections_.empty() ? std::to_string(*i) : formatNumber(double(*i), fs);
  if (auto* d = std::get_if<double>(&cell)) return formatNumber(*d, fs);
  return field.asString();
}

std::string plainNumberText(double value, const FormatSettings& fs) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  // std::to_chars: independent of the C library's locale.
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  std::string out(buf, r.ptr);
  for (char& c : out)
    if (c == '.') c = fs.decimalSeparator;
  return out;
}

}  // namespace rs::reporting
