// The headless backend has no printer and no print dialog.
#include "base/errors.h"
#include "framework/report_printer.h"

namespace rs::framework {

bool showSystemPrintDialog(int, reporting::PrintSettings&, std::unique_ptr<reporting::PrinterDevice>&) {
  throw rs::Error("No printer is installed");
}

}  // namespace rs::framework
