#include "reports/report_output.h"

#include "base/format_settings.h"
#include "framework/preview7.h"
#include "framework/report_printer.h"

namespace rs::reports {

void ImprimeOuVisualiza(std::string_view command, reporting::Report& ppRelatorio, const reporting::PdfOptions& pdf,
                        const WorkbookWriter& workbook, const PreviewPreparer& prepare) {
  reporting::LayoutOptions layout;
  layout.format = userFormatSettings();  // dates without a display format: the user's short date
  if (command == kImprime) {
    framework::ReportPrintJob job{ppRelatorio, layout, pdf};
    job.workbook = workbook;
    job.documentName = ppRelatorio.name;
    framework::printReport(job);
    return;
  }
  auto preview = ui::createForm<framework::TCF_Preview7>();
  preview->layoutOptions = layout;
  preview->pdfOptions = pdf;
  preview->workbook = workbook;
  if (prepare) prepare(*preview);
  preview->Execute(ppRelatorio);
}

}  // namespace rs::reports
