#pragma once
// A workbook as a real reader sees it: Python's openpyxl (Debian's
// python3-openpyxl) loads the file twice, for the formulas and for their
// stored values, and read_workbook.py hands every cell over.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rs::test {

struct ReadCell {
  char type = 0;          // 'n' number, 's' text, 'd' date-time, 'f' formula
  std::string value;      // text, ISO date-time, formula ("=SUBTOTAL(...)") or number as written
  std::string cached;     // a formula's stored value
  std::string written;    // a number's (or a formula's value's) text as stored in the file
  std::string numberFormat;
  bool bold = false;

  double number() const;        // value as a number
  double cachedNumber() const;  // cached as a number
};

struct ReadSheet {
  std::string freezePanes;  // "A2"
  std::string autoFilter;   // "A1:L12"
  std::map<std::pair<int, int>, ReadCell> cells;  // (row, column), both from 1
  std::map<int, int> outlineLevels;               // row -> level, rows with one
  std::map<std::string, double> widths;           // column letter -> width

  const ReadCell* cell(int row, int col) const;
  int lastRow() const;
};

struct ReadWorkbook {
  std::string title, creator, created;
  std::vector<std::string> sheetNames;
  std::map<std::string, ReadSheet> sheets;
  std::string error;  // the reader's complaint when it could not read the file
};

ReadWorkbook readWorkbook(const std::string& path);

}  // namespace rs::test
