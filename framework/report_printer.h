#pragma once
// Printing a report from a window: the print dialog (printer, page range,
// copies, print to file), then either the pages to the printer under a
// progress window with a cancel button, or the file in the chosen format
// (PDF by default). The document goes to the spooler named "Report".
//
// Errors (no printer, a printer that fails, a file that cannot be written)
// are thrown; from a window's command they reach the standard error box and
// the window stays usable.
#include <functional>
#include <memory>
#include <string>

#include "reporting/print_job.h"

namespace rs::framework {

struct ReportPrintJob {
  reporting::Report& report;
  reporting::LayoutOptions layout;  // format settings and clock of the layout
  reporting::PdfOptions pdf;        // document properties of a PDF file
  std::function<void(reporting::OutputFile&)> workbook = {};  // the data as a workbook file; empty: none
  std::string documentName = "Report";
  int pageCount = 0;                // 0: counted here with a layout
};

// Returns false when the user cancelled, in a dialog or while printing.
bool printReport(ReportPrintJob& job);

// The print dialog: shows it for `pageCount` pages and returns false when
// the user cancelled; otherwise fills `settings` and, unless printing to a
// file, `device`. On Windows this is the system's print dialog; the
// headless backend has none and fails with "No printer is installed" until
// a test sets what the user chooses.
using PrintDialogRunner = std::function<bool(int pageCount, reporting::PrintSettings& settings,
                                             std::unique_ptr<reporting::PrinterDevice>& device)>;
PrintDialogRunner& printDialogRunner();

// The platform's own dialog (defined once per backend).
bool showSystemPrintDialog(int pageCount, reporting::PrintSettings& settings,
                           std::unique_ptr<reporting::PrinterDevice>& device);

}  // namespace rs::framework
