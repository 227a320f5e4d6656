// Numbers in a workbook, read back from the file: each is stored as the
// shortest text that reads back as the same double, the text the CSV writer
// writes, in a number cell and as a formula's stored value alike.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

#include "base/errors.h"
#include "reporting/csv_writer.h"
#include "reporting/workbook_writer.h"
#include "support/temp_dir.h"
#include "workbook_reader.h"

namespace rs::reporting {
namespace {

struct NumberCase {
  double value;
  const char* written;  // what the file holds
};

// A printf "%.16G" (libxlsxwriter's own way) gets the first five wrong:
// it drops the 17th digit (0.3 read back, not 0.1 + 0.2) or writes more
// digits than the value needs.
const NumberCase kNumbers[] = {
    {0.1 + 0.2, "0.30000000000000004"},
    {0.1 + 0.7, "0.7999999999999999"},
    {5e-324, "5e-324"},  // the smallest subnormal ("%.16G": 4.940656458412465E-324)
    {123456789012345680.0, "123456789012345680"},  // "%.16G": 1.234567890123457E+17
    {9007199254740993.0, "9007199254740992"},  // 2^53 + 1 is no double: it is 2^53
    {0.1, "0.1"},
    {622.327, "622.327"},  // a weight as the database returns it
    {100000.0, "100000"},  // plain where a shortest form would be "1e+05"
    {1500000.0, "1500000"},
    {0.0005, "0.0005"},
    {3389.856, "3389.856"},
    {1e21, "1e+21"},
    {-1.2345678901234567e-6, "-0.0000012345678901234567"},  // the longest text
    {1e-7, "1e-07"},
    {-0.0, "-0"},
    {-1234.5, "-1234.5"},
    {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
};

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(WorkbookNumbers, AreTheShortestTextThatReadsBackAsTheSameDouble) {
  test::TempDir dir;
  const std::string path = dir.file("numbers.xlsx");
  {
    Workbook book(path, WorkbookOptions{});
    Worksheet& sheet = book.addSheet("Numeros");
    const Style weight = book.addStyle(CellStyle{"#,##0.000"});
    Worksheet::Row row = 0;
    for (const NumberCase& c : kNumbers) {
      sheet.writeNumber(row, 0, c.value);
      sheet.writeNumber(row, 1, c.value, weight);  // a styled cell takes the other way out
      sheet.writeFormula(row, 2, "A" + std::to_string(row + 1) + "*1", c.value);
      ++row;
    }
    book.close();
  }
  const test::ReadWorkbook read = test::readWorkbook(path);
  ASSERT_EQ(read.error, "");
  const test::ReadSheet& sheet = read.sheets.at("Numeros");
  int row = 1;
  for (const NumberCase& c : kNumbers) {
    SCOPED_TRACE(c.written);
    for (int col = 1; col <= 3; ++col) {
      const test::ReadCell* cell = sheet.cell(row, col);
      ASSERT_NE(cell, nullptr) << "column " << col;
      EXPECT_EQ(cell->written, c.written) << "column " << col;
      // The text reads back as the very double written, sign of zero
      // included, and a reader gets its value (openpyxl reads "-0" as the
      // whole number 0).
      EXPECT_TRUE(sameBits(std::strtod(cell->written.c_str(), nullptr), c.value)) << "column " << col;
      const double back = col == 3 ? cell->cachedNumber() : cell->number();
      EXPECT_EQ(back, c.value) << "column " << col;
    }
    ++row;
  }
}

TEST(WorkbookNumbers, AreWrittenAsTheCsvWriterWritesThem) {
  db::RowSet rows({db::Column{"V", db::FieldType::Double, {}}});
  std::string expected = "V\r\n";
  for (const NumberCase& c : kNumbers) {
    rows.appendRow({db::Cell(c.value)});
    expected += std::string(c.written) + "\r\n";
  }
  std::ostringstream csv;
  writeCsv(rows, csv);
  EXPECT_EQ(csv.str(), expected);
}

TEST(WorkbookNumbers, NoInfinityOrNaNReachesACell) {
  test::TempDir dir;
  Workbook book(dir.file("bad.xlsx"), WorkbookOptions{});
  Worksheet& sheet = book.addSheet("Numeros");
  for (double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()}) {
    try {
      sheet.writeNumber(3, 1, bad);
      ADD_FAILURE() << bad << " was written";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "Cannot write cell B4 of sheet \"Numeros\": a workbook holds no infinite or undefined number");
    }
    EXPECT_THROW(sheet.writeFormula(3, 2, "B4*1", bad), Error) << bad;
  }
}

}  // namespace
}  // namespace rs::reporting
