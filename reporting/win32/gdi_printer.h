#pragma once
// The print dialog and the GDI printer. The dialog offers the printer, the
// page range, the copies and "print to file"; printing to a file then asks
// for the file and its format, from the table of print-file formats (PDF
// first, the default).
#include <windows.h>

#include <memory>
#include <string>

#include "reporting/print_job.h"

namespace rs::reporting::win32 {

// A printer device context from the print dialog, drawn with the GDI
// renderer. Every failed StartDoc, StartPage, EndPage or EndDoc throws
// rs::Error naming the step and the system's error.
class GdiPrinterDevice : public PrinterDevice {
 public:
  explicit GdiPrinterDevice(HDC dc);  // takes ownership of the DC
  ~GdiPrinterDevice() override;
  GdiPrinterDevice(const GdiPrinterDevice&) = delete;
  GdiPrinterDevice& operator=(const GdiPrinterDevice&) = delete;

  void startDoc(const std::string& documentName) override;
  void printPage(const LaidOutPage& page) override;
  void endDoc() override;
  void abortDoc() noexcept override;

 private:
  HDC dc_;
  bool inDoc_ = false;
};

// Shows the print dialog for a report of `pageCount` pages. Returns false
// when the user cancelled (in the print dialog or in the file dialog).
// Otherwise `settings` holds the choice and, unless printing to a file,
// `device` the chosen printer.
bool showPrintDialog(HWND owner, int pageCount, PrintSettings& settings, std::unique_ptr<PrinterDevice>& device);

}  // namespace rs::reporting::win32
