#include "reporting/csv_writer.h"

#include <fstream>
#include <string>

#include "base/errors.h"
#include "base/round_trip_number.h"
#include "base/path_text.h"

namespace rs::reporting {

namespace {

std::string csvField(const db::Field& f) {
  if (f.isNull()) return {};
  std::string v;
  if (f.type() == db::FieldType::Double) {
    // A decimal the database returned (622.327) is written as such, and no
    // digit is lost.
    char buf[kRoundTripNumberMaxChars];
    v.assign(buf, writeRoundTripNumber(f.asFloat(), buf));
  } else {
    v = f.asString();
  }
  if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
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
  const std::string name = pathToUtf8(out.target());
  std::ofstream file(out.tempPath(), std::ios::binary | std::ios::trunc);
  if (!file) throw IoError("Cannot create file \"" + name + "\"");
  writeCsv(rows, file);
  file.close();
  if (!file) throw IoError("Cannot write file \"" + name + "\"");
}

}  // namespace rs::reporting
