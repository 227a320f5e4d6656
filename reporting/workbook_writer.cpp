#include "reporting/workbook_writer.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "base/errors.h"

namespace rs::reporting {

namespace {

// Excel's column width is in characters of the default font; a little room
// either side keeps the text off the grid lines.
constexpr double kWidthPadding = 1.5;
constexpr double kMinWidth = 6;
constexpr double kMaxWidth = 80;

size_t codePoints(std::string_view utf8) {
  size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// XML cannot carry most control characters; Excel writes them as _xHHHH_.
std::string excelText(std::string_view text) {
  bool plain = true;
  for (unsigned char c : text) plain = plain && !(c < 0x20 && c != '\t' && c != '\n' && c != '\r');
  if (plain) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "_x%04X_", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The UTF-16 code units of the UTF-8 sequence led by `lead`: two for a
// character beyond the Basic Multilingual Plane, none for a continuation.
size_t utf16Units(unsigned char lead) {
  if ((lead & 0xC0) == 0x80) return 0;
  return lead >= 0xF0 ? 2 : 1;
}

std::string columnLetters(Worksheet::Col col) {
  std::string s;
  for (int n = col + 1; n > 0; n = (n - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
  return s;
}

}  // namespace

// ----- Worksheet

std::vector<std::string_view> Worksheet::textPieces(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  do {
    // `fits`: the bytes of the whole characters within the limit.
    size_t units = 0, fits = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      units += utf16Units(static_cast<unsigned char>(text[i]));
      if (units > kMaxTextUnits) break;
      if (i + 1 == text.size() || utf16Units(static_cast<unsigned char>(text[i + 1])) != 0) fits = i + 1;
    }
    size_t cut = fits;
    if (fits < text.size() && !separator.empty()) {
      const size_t at = text.substr(0, fits).rfind(separator);
      if (at != std::string_view::npos && at + separator.size() <= fits) cut = at + separator.size();
    }
    pieces.push_back(text.substr(0, cut));
    text.remove_prefix(cut);
  } while (!text.empty());
  return pieces;
}

std::string Worksheet::cellName(Row row, Col col) { return columnLetters(col) + std::to_string(row + 1); }

void Worksheet::check(int error, const char* what) const {
  if (error == LXW_NO_ERROR) return;
  throw Error(formatMessage("Cannot write %s of sheet \"%s\": %s",
                            {what, name_, lxw_strerror(static_cast<lxw_error>(error))}));
}

void Worksheet::widen(Col col, std::string_view shown, double extra) {
  if (widths_.size() <= col) widths_.resize(col + 1u, 0);
  widths_[col] = std::max(widths_[col], static_cast<double>(codePoints(shown)) + extra);
}

void Worksheet::writeText(Row row, Col col, std::string_view text, Style style) {
  const std::string s = excelText(text);
  check(worksheet_write_string(sheet_, row, col, s.c_str(), style.format_), "a text cell");
  widen(col, text);
}

void Worksheet::finite(double value, Row row, Col col) const {
  if (std::isfinite(value)) return;
  throw Error(formatMessage("Cannot write cell %s of sheet \"%s\": a workbook holds no infinite or undefined number",
                            {cellName(row, col), name_}));
}

void Worksheet::writeNumber(Row row, Col col, double value, Style style, std::string_view shown) {
  finite(value, row, col);
  check(worksheet_write_number(sheet_, row, col, value, style.format_), "a number cell");
  if (!shown.empty()) widen(col, shown);
}

void Worksheet::writeDate(Row row, Col col, TDateTime value, Style style, std::string_view shown) {
  // Excel's day 1 is 1900-01-01 (our day 2), and Excel counts a 1900-02-29
  // that never was, so from 1900-03-01 (our day 61) the two counts agree.
  const double days = value.days();
  if (!std::isfinite(days) || days < 2) {
    writeText(row, col, shown, style);
    return;
  }
  check(worksheet_write_number(sheet_, row, col, days < 61 ? days - 1 : days, style.format_), "a date cell");
  widen(col, shown);
}

void Worksheet::writeFormula(Row row, Col col, const std::string& formula, double value, Style style,
                             std::string_view shown) {
  finite(value, row, col);
  check(worksheet_write_formula_num(sheet_, row, col, formula.c_str(), style.format_, value), "a formula");
  if (!shown.empty()) widen(col, shown);
}

void Worksheet::writeBlank(Row row, Col col, Style style) {
  check(worksheet_write_blank(sheet_, row, col, style.format_), "an empty cell");
}

void Worksheet::setRowLevel(Row row, uint8_t level) {
  lxw_row_col_options options{};
  options.level = level;
  check(worksheet_set_row_opt(sheet_, row, LXW_DEF_ROW_HEIGHT, nullptr, &options), "a row's outline level");
}

void Worksheet::freezeRows(Row rows) { worksheet_freeze_panes(sheet_, rows, 0); }

void Worksheet::autoFilter(Row firstRow, Col firstCol, Row lastRow, Col lastCol) {
  check(worksheet_autofilter(sheet_, firstRow, firstCol, lastRow, lastCol), "the filter");
}

void Worksheet::fitColumns() {
  for (size_t c = 0; c < widths_.size(); ++c) {
    if (widths_[c] <= 0) continue;
    const double width = std::clamp(std::ceil(widths_[c] + kWidthPadding), kMinWidth, kMaxWidth);
    const auto col = static_cast<lxw_col_t>(c);
    check(worksheet_set_column(sheet_, col, col, width, nullptr), "a column width");
  }
}

// ----- Workbook

struct Workbook::Properties {
  std::string title, author;
  lxw_doc_properties doc{};
  std::string temporaryFolder;
  lxw_workbook_options options{};
};

Workbook::Workbook(const std::string& path, const WorkbookOptions& options)
    : path_(path), properties_(std::make_unique<Properties>()) {
  Properties& p = *properties_;
  p.temporaryFolder = options.temporaryFolder;
  p.options.constant_memory = options.constantMemory ? LXW_TRUE : LXW_FALSE;
  p.options.tmpdir = p.temporaryFolder.empty() ? nullptr : p.temporaryFolder.data();
  workbook_ = workbook_new_opt(path_.c_str(), &p.options);
  if (!workbook_) throw Error(formatMessage("Cannot create workbook \"%s\"", {path_}));

  p.title = options.title;
  p.author = options.author;
  p.doc.title = p.title.empty() ? nullptr : p.title.data();
  p.doc.author = p.author.empty() ? nullptr : p.author.data();
  if (options.creationDate) {
    // 0 means "now" to libxlsxwriter: the first second after the epoch
    // stands in for a creation date of exactly 1970-01-01 00:00:00.
    const auto seconds = options.creationDate->toSysSeconds().time_since_epoch().count();
    p.doc.created = std::max<time_t>(1, static_cast<time_t>(seconds));
  }
  const lxw_error e = workbook_set_properties(workbook_, &p.doc);
  if (e != LXW_NO_ERROR) {
    lxw_workbook_free(workbook_);
    workbook_ = nullptr;
    throw Error(formatMessage("Cannot create workbook \"%s\": %s", {path_, lxw_strerror(e)}));
  }
}

Workbook::~Workbook() {
  // Not closed: an error ended the writing. Free everything (the sheets'
  // temporary files too) without writing the file.
  if (workbook_) lxw_workbook_free(workbook_);
}

Style Workbook::addStyle(const CellStyle& style) {
  lxw_format* f = workbook_add_format(workbook_);
  if (!f) throw Error("Cannot add a cell style: out of memory");
  if (!style.numberFormat.empty()) {
    format_set_num_format(f, style.numberFormat.c_str());
  } else if (style.builtinFormat >= 0) {
    format_set_num_format_index(f, static_cast<uint8_t>(style.builtinFormat));
  }
  if (style.bold) format_set_bold(f);
  switch (style.align) {
    case CellStyle::Align::Left: format_set_align(f, LXW_ALIGN_LEFT); break;
    case CellStyle::Align::Center: format_set_align(f, LXW_ALIGN_CENTER); break;
    case CellStyle::Align::Right: format_set_align(f, LXW_ALIGN_RIGHT); break;
    case CellStyle::Align::General: break;
  }
  return Style(f);
}

Worksheet& Workbook::addSheet(const std::string& name) {
  lxw_worksheet* ws = workbook_add_worksheet(workbook_, name.c_str());
  if (!ws) {
    throw Error(formatMessage("Cannot add sheet \"%s\" (an invalid or repeated name, or no temporary file)", {name}));
  }
  sheets_.push_back(std::unique_ptr<Worksheet>(new Worksheet(ws, name)));
  return *sheets_.back();
}

void Workbook::close() {
  for (auto& s : sheets_) s->fitColumns();
  lxw_workbook* wb = workbook_;
  workbook_ = nullptr;  // workbook_close frees it, whatever it returns
  errno = 0;
  const lxw_error e = workbook_close(wb);
  const int system = errno;  // the library's file errors leave the system's reason here
  sheets_.clear();
  if (e == LXW_NO_ERROR) return;
  // The system's reason first: "No space left on device" says more than
  // the library's "zip error".
  const std::string reason = system != 0 ? std::system_category().message(system) + " (" + lxw_strerror(e) + ")"
                                         : std::string(lxw_strerror(e));
  throw IoError(formatMessage("Cannot create file \"%s\": %s", {path_, reason}));
}

}  // namespace rs::reporting
