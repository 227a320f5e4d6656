// The system's print dialog, owned by the window the user works in.
#include <windows.h>

#include "framework/report_printer.h"
#include "reporting/win32/gdi_printer.h"

namespace rs::framework {

bool showSystemPrintDialog(int pageCount, reporting::PrintSettings& settings,
                           std::unique_ptr<reporting::PrinterDevice>& device) {
  return reporting::win32::showPrintDialog(GetActiveWindow(), pageCount, settings, device);
}

}  // namespace rs::framework
