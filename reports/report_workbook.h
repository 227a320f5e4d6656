#pragma once
// The deboning traceability summary of one run as an Excel workbook, for
// quality managers and inspectors who take its figures into spreadsheets.
//
// Sheets, in order:
//   "Relatorio"  the report's rows in the report's order (process,
//                production date, product), each production date closed by
//                its total row and the report by its total row
//   "Entradas"   the entries list, each description closed by its total row
//                and the list by its total row
//   "Filtros"    the report's five filter lines, the run's date ("Emissão:")
//                and user ("Usuario:"); a line longer than a cell holds
//                (thousands of orders) goes on in the cells below it, cut
//                after a ", ", and the rows after it move down
// Counts show as "#,##0", weights as "#,##0.000", production dates as
// "dd/mm/yyyy" and slaughter dates in the reader's short date format, as the
// printed report shows them; the traceability code is text with the
// report's mask applied. Totals are SUBTOTAL formulas over their rows, so
// they follow the user's filters and edits, with the report's sums stored as
// their values: the decimal sums, as Oracle's NUMBER adds them. The header
// row is frozen and filtered (the report's total row lies below the filter
// range and always shows); detail rows sit on outline
// level 2 under the totals of level 1.
#include <optional>
#include <string>

#include "base/date_time.h"
#include "base/format_settings.h"
#include "reports/report_run.h"
#include "reports/report_state.h"

namespace rs::reporting {
class OutputFile;
class Workbook;
}

namespace rs::reports {

inline constexpr const char* kSheetRelatorio = "Relatorio";
inline constexpr const char* kSheetEntradas = "Entradas";
inline constexpr const char* kSheetFiltros = "Filtros";

struct ReportWorkbookOptions {
  // The run's date and time, shown after "Emissão:" and kept as the
  // document's creation date: the same run with the same date writes the
  // same bytes. None: the computer's clock, and the file's date of writing.
  std::optional<TDateTime> emissao;
  // After "Usuario:" and as the document's author; empty: NOME_USUARIO of
  // the report's first row.
  std::string usuario;
  // Separators for the texts whose widths size the columns and for the
  // date after "Emissão:" as a text where Excel cannot hold it as a date.
  FormatSettings format = moduleFormatSettings();
  // Streams each sheet's rows through a temporary file (flat memory).
  bool constantMemory = true;
  std::string temporaryFolder;  // for those files; empty: the system's
};

// Writes the workbook of one run to `path` (UTF-8) through a temporary file
// in its folder, renamed over `path` only when complete. Throws rs::IoError
// for a path that cannot be written (missing folder, read-only file or
// folder, a folder of that name), leaving no file behind and a file already
// at `path` untouched; rs::Error for other failures. The filter lines come
// from `state` as the report's header shows them.
void writeReportWorkbook(const ReportData& data, const ReportState& state, const std::string& path,
                         const ReportWorkbookOptions& options = {});
// The same into an output made beforehand, which the caller commits.
void writeReportWorkbook(const ReportData& data, const ReportState& state, reporting::OutputFile& output,
                         const ReportWorkbookOptions& options = {});

// The three sheets added to an open workbook.
void addReportSheets(reporting::Workbook& workbook, const ReportData& data, const ReportState& state,
                     const ReportWorkbookOptions& options);

}  // namespace rs::reports
