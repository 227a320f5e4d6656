#include "reporting/csv_writer.h"

#include <string>
#include <string_view>

#include "base/round_trip_number.h"

namespace rs::reporting {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A plain decimal number (-12, -0.5, +3.25): a spreadsheet reads it as a
// number, never as a formula.
bool isPlainNumber(std::string_view v) {
  if (!v.empty() && (v.front() == '-' || v.front() == '+')) v.remove_prefix(1);
  const size_t point = v.find('.');
  const std::string_view whole = v.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : v.substr(point + 1);
  if (whole.empty() && fraction.empty()) return false;
  for (char c : whole)
    if (!isDigit(c)) return false;
  for (char c : fraction)
    if (!isDigit(c)) return false;
  return point == std::string_view::npos || !fraction.empty();
}

// What a spreadsheet would take for the start of a formula (or, for tab
// and carriage return, a way to hide one behind blanks). A character alone
// computes nothing: the "-" of a missing value stays as it is.
bool startsLikeAFormula(std::string_view v) {
  if (v.size() < 2) return false;
  switch (v.front()) {
    case '=': case '+': case '-': case '@': case '\t': case '\r': return !isPlainNumber(v);
    default: return false;
  }
}

// A text may hold NUL, as Oracle keeps it inside VARCHAR2; many readers of
// a CSV take a NUL for the end of the text or of the file. It is written as
// U+FFFD, the mark of a character that could not be carried.
std::string withNulMarked(std::string text) {
  for (size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at + 3))
    text.replace(at, 1, "\xEF\xBF\xBD");
  return text;
}

std::string csvField(const db::Field& f) {
  if (f.isNull()) return {};
  std::string v;
  bool formulaLike = false;
  if (f.type() == db::FieldType::Double) {
    // A decimal the database returned (622.327) is written as such, and no
    // digit is lost.
    char buf[kRoundTripNumberMaxChars];
    v.assign(buf, writeRoundTripNumber(f.asFloat(), buf));
  } else {
    v = withNulMarked(f.asString());
    // A text that begins with an apostrophe gets one too, so that a reader
    // removes exactly one leading apostrophe from every field that has one.
    formulaLike = startsLikeAFormula(v) || v.starts_with('\'');
  }
  if (formulaLike) v.insert(0, 1, '\'');
  else if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
  std::string q = "\"";
  for (char c : v) q += (c == '"') ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

}  // namespace

void writeCsv(const db::RowSet& rows, std::ostream& out) {
  for (size_t c = 0; c < rows.columnCount(); ++c) out << (c ? "," : "") << rows.column(c).name;
  out << "\r\n";
  for (size_t r = 0; r < rows.rowCount(); ++r) {
    for (size_t c = 0; c < rows.columnCount(); ++c) out << (c ? "," : "") << csvField(rows.field(r, c));
    out << "\r\n";
  }
}

void writeCsv(const db::RowSet& rows, OutputFile& out) {
  writeOutput(out, [&rows](std::ostream& file) { writeCsv(rows, file); });
}

}  // namespace rs::reporting
