#pragma once
// Excel workbooks (.xlsx) through libxlsxwriter: typed cells (numbers,
// dates, text, formulas with their computed values) with number formats,
// row outline levels, a frozen and filtered header and column widths fitted
// to what the cells show. Knows no report in particular.
//
// In constant-memory mode (the default) each sheet streams its rows to a
// temporary file as they are written, so memory stays flat however many
// rows there are; rows must then be written top to bottom (a cell of a row
// above the current one is refused), and the filter range must be set before
// the rows it covers.
//
// The same cells with the same options give the same bytes when a creation
// date is given: it is the document's created and modified date, and the
// parts of the package carry a fixed timestamp.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace rs::reporting {

struct WorkbookOptions {
  std::string title;                     // document properties
  std::string author;
  std::optional<TDateTime> creationDate;  // UTC; none: the computer's clock when saved
  bool constantMemory = true;
  std::string temporaryFolder;  // constant-memory row files (UTF-8); empty: the system's
};

struct CellStyle {
  std::string numberFormat;  // an Excel number format ("#,##0.000", "dd/mm/yyyy")
  // One of Excel's built-in formats by index when numberFormat is empty
  // (14: the reader's short date); -1 for none.
  int builtinFormat = -1;
  bool bold = false;
  enum class Align : uint8_t { General, Left, Center, Right } align = Align::General;
};

// A style made by Workbook::addStyle; the default is Excel's default style.
class Style {
 public:
  Style() = default;

 private:
  friend class Workbook;
  friend class Worksheet;
  explicit Style(lxw_format* f) : format_(f) {}
  lxw_format* format_ = nullptr;
};

class Worksheet {
 public:
  using Row = uint32_t;
  using Col = uint16_t;

  // The most text a cell holds, in UTF-16 code units as Excel counts them.
  static constexpr size_t kMaxTextUnits = 32767;
  // `text` cut into pieces of at most kMaxTextUnits each, every cut after
  // the last `separator` that fits (else at the last whole character that
  // fits), the separator kept at the end of its piece. A text that fits
  // (an empty one too) is one piece.
  static std::vector<std::string_view> textPieces(std::string_view text, std::string_view separator);

  // Text as UTF-8; control characters other than tab and line breaks are
  // written in Excel's _xHHHH_ notation. The text counts towards the
  // column's width; for the other cells the `shown` text does, when given.
  // A text longer than kMaxTextUnits throws rs::Error.
  void writeText(Row row, Col col, std::string_view text, Style style = {});
  // Numbers are written as the shortest text that reads back as the same
  // double (0.30000000000000004, 622.327, 1e+21), as the CSV writer writes
  // them. Excel holds no infinity or NaN: writing one throws rs::Error.
  void writeNumber(Row row, Col col, double value, Style style = {}, std::string_view shown = {});
  // A date-time as Excel counts it (days since 1899-12-30, with Excel's
  // phantom 1900-02-29); one before 1900-01-01, which Excel cannot hold as
  // a date, is written as the text `shown`.
  void writeDate(Row row, Col col, TDateTime value, Style style, std::string_view shown);
  // A formula ("SUBTOTAL(9,G2:G10)") with the value it computes, so that
  // readers that do not calculate still show it.
  void writeFormula(Row row, Col col, const std::string& formula, double value, Style style = {},
                    std::string_view shown = {});
  // An empty cell that still carries its style.
  void writeBlank(Row row, Col col, Style style);

  // The row's outline level (0 to 7); call before the row's first cell.
  void setRowLevel(Row row, uint8_t level);
  // Keeps the first `rows` rows in view when scrolling.
  void freezeRows(Row rows);
  void autoFilter(Row firstRow, Col firstCol, Row lastRow, Col lastCol);
  // Counts `shown` towards the width of column `col`.
  void widen(Col col, std::string_view shown, double extra = 0);

  // "G12", "AA1": the cell's name in A1 notation.
  static std::string cellName(Row row, Col col);

 private:
  friend class Workbook;
  Worksheet(lxw_worksheet* sheet, std::string name) : sheet_(sheet), name_(std::move(name)) {}
  void check(int error, const char* what) const;
  void finite(double value, Row row, Col col) const;
  void fitColumns();

  lxw_worksheet* sheet_;
  std::string name_;
  std::vector<double> widths_;  // characters, per column
};

// One workbook being written to `path` (UTF-8). Nothing is written to the
// path before close(); a workbook destroyed without close() writes nothing
// there. Errors throw rs::Error (rs::IoError for the file).
class Workbook {
 public:
  Workbook(const std::string& path, const WorkbookOptions& options);
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  Style addStyle(const CellStyle& style);
  // Sheets appear in the order they are added. The reference stays valid
  // until close().
  Worksheet& addSheet(const std::string& name);

  // Fits the column widths and writes the file.
  void close();

 private:
  std::string path_;
  lxw_workbook* workbook_ = nullptr;
  std::vector<std::unique_ptr<Worksheet>> sheets_;
  struct Properties;
  std::unique_ptr<Properties> properties_;
};

}  // namespace rs::reporting
