#pragma once
// The output step of a report run (ImprimeOuVisualiza): "&Imprime" goes
// straight to the print dialog (printer, pages, copies, or a file, PDF by
// default); "&Visualiza" shows the report in a modal preview window, which
// is released when it closes, also when it fails. Errors reach the caller
// (the report window's command, which shows them in the standard error box).
#include <functional>
#include <string_view>

#include "reporting/document.h"
#include "reporting/pdf_writer.h"

namespace rs::framework {
class TCF_Preview7;
}

namespace rs::reports {

// The command that started the run, as its button's caption.
inline constexpr std::string_view kImprime = "&Imprime";
inline constexpr std::string_view kVisualiza = "&Visualiza";

// Called with the preview window before it shows: where a caller attaches
// to its events (a status display, a test's log).
using PreviewPreparer = std::function<void(framework::TCF_Preview7& preview)>;

// Writes the run's data as a workbook into a file printed to (not
// committing it): the print-to-file choice "Pasta de trabalho do Excel".
using WorkbookWriter = std::function<void(reporting::OutputFile& file)>;

// `pdf`: the properties of a PDF printed to a file (relatorioPdfOptions).
void ImprimeOuVisualiza(std::string_view command, reporting::Report& ppRelatorio, const reporting::PdfOptions& pdf,
                        const WorkbookWriter& workbook = {}, const PreviewPreparer& prepare = {});

}  // namespace rs::reports
