#include "ui/cell_text.h"

#include <charconv>
#include <cmath>
#include <variant>

#include "base/format_settings.h"

namespace rs::ui {

namespace {

std::string shortestDecimal(double v, char decimalSeparator) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  std::string s(buf, res.ptr);
  // Up to 15 significant digits in plain notation; exponents only for very
  // large or small magnitudes, as the platform's FloatToStr does.
  double back = 0;
  std::from_chars(s.data(), s.data() + s.size(), back);
  if (s.find('e') != std::string::npos && std::fabs(v) >= 1e-5 && std::fabs(v) < 1e15) {
    res = std::to_chars(buf, buf + sizeof buf, back, std::chars_format::fixed);
    s.assign(buf, res.ptr);
  }
  for (char& c : s)
    if (c == '.') c = decimalSeparator;
  return s;
}

}  // namespace

std::string cellDisplayText(const db::Cell& cell, db::FieldType type) {
  const FormatSettings& fs = moduleFormatSettings();
  if (std::holds_alternative<std::monostate>(cell)) return {};
  if (const auto* s = std::get_if<std::string>(&cell)) return *s;
  if (std::holds_alternative<db::Blob>(cell)) return "(BLOB)";
  if (type == db::FieldType::DateTime) {
    double days = std::holds_alternative<double>(cell) ? std::get<double>(cell) : double(std::get<int64_t>(cell));
    TDateTime t(days);
    bool hasTime = t.dateOnly().days() != days;
    return formatDateTime(hasTime ? fs.shortDateFormat + " hh:nn:ss" : fs.shortDateFormat, t, fs);
  }
  if (const auto* i = std::get_if<int64_t>(&cell)) return std::to_string(*i);
  return shortestDecimal(std::get<double>(cell), fs.decimalSeparator);
}

bool cellsEqual(const db::Cell& a, const db::Cell& b) {
  auto number = [](const db::Cell& c, double& out) {
    if (const auto* i = std::get_if<int64_t>(&c)) {
      out = double(*i);
      return true;
    }
    if (const auto* d = std::get_if<double>(&c)) {
      out = *d;
      return true;
    }
    return false;
  };
  double x, y;
  if (number(a, x) && number(b, y)) return x == y;
  return a == b;
}

}  // namespace rs::ui
