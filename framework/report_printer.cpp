#include "framework/report_printer.h"

#include "base/floating_point_guard.h"
#include "framework/print_progress.h"
#include "ui/application.h"
#include "ui/backend.h"

namespace rs::framework {

namespace {

// Counts a layout's pages without keeping any.
class NoPages : public reporting::PageSink {
 public:
  void addPage(const reporting::Page&, const reporting::ImageStore&) override {}
};

}  // namespace

PrintDialogRunner& printDialogRunner() {
  static PrintDialogRunner runner = showSystemPrintDialog;
  return runner;
}

bool printReport(ReportPrintJob& job) {
  const auto layoutRange = reporting::layoutRangeOf(job.report, job.layout);
  if (job.pageCount <= 0) {
    NoPages none;
    job.pageCount = layoutRange(none, 1, 0, true);
  }
  reporting::PrintSettings settings;
  std::unique_ptr<reporting::PrinterDevice> device;
  {
    // The system's print dialog, and the save dialog it may lead to, run
    // their own modal loops with this job below them.
    ui::ModalLoop dialogs;
    HostFloatingPoint host;  // their loops hand the host's windows their messages
    if (!printDialogRunner()(job.pageCount, settings, device)) return false;
  }

  if (settings.toFile) {
    ui::WaitCursor wait;
    reporting::FileOutput output{job.report, job.layout, job.pdf, job.workbook};
    reporting::printToFile(output, settings);
    return true;
  }
  if (!device) return false;

  // The job's loop is modal like the module's other waits: the progress
  // window alone takes input, so nothing the user starts elsewhere (the
  // host's menus, another report window) nests its own loop inside this
  // one, where the job could not end until that one had.
  ui::ModalLoop printing;
  auto progress = ui::createForm<TCF_PrintProgress>();
  progress->show();
  struct Hide {
    TCF_PrintProgress& form;
    std::unique_ptr<ui::ModalScope> othersShutOut;
    ~Hide() {
      othersShutOut.reset();
      form.OnCloseQuery = nullptr;
      form.hide();
    }
  } hide{*progress, ui::backend().shutOutOthers(*progress)};
  ui::application().processMessages();
  return reporting::printPages(layoutRange, job.pageCount, *device, settings, job.documentName,
                               [&](int sheet, int sheets, int page) {
                                 progress->SetProgress(sheet, sheets, page);
                                 ui::application().processMessages();
                                 return !progress->cancelled();
                               });
}

}  // namespace rs::framework
