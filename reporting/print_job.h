#pragma once
// Printing a report, apart from any dialog or device: what the user chose
// in the print dialog, the loop that sends the chosen pages to a printer
// (copies, collation, progress, cancel), and printing to a file in one of
// the file formats of a table.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reporting/layout.h"
#include "reporting/page_cache.h"
#include "reporting/pdf_writer.h"

namespace rs::reporting {

// What the print dialog returned.
struct PrintSettings {
  int fromPage = 1, toPage = 0;  // toPage 0: to the last page
  int copies = 1;
  bool collate = true;
  bool toFile = false;
  std::string fileFormat = "PDF";  // an entry of printFileFormats()
  std::string filePath;            // UTF-8
};

// A printer as the print loop sees it. Each call throws rs::Error when the
// printer fails; abortDoc is called after a failure or a cancel and must
// not throw.
class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  virtual void startDoc(const std::string& documentName) = 0;
  virtual void printPage(const LaidOutPage& page) = 0;  // one sheet
  virtual void endDoc() = 0;
  virtual void abortDoc() noexcept = 0;
};

// Told after each sheet: sheets done, sheets in all, the page just printed.
// Returns false to cancel the job.
using PrintProgress = std::function<bool(int done, int total, int page)>;

// Lays the report out over the chosen range and sends each page to the
// device as soon as it is ready (one page in memory at a time), `copies`
// times: the whole range again per copy when collating, else each page
// repeated. Returns false when the progress callback cancelled (the job is
// then aborted); throws what the device or the layout throws, after
// aborting the job.
bool printPages(const PageCache::LayoutRange& layout, int pageCount, PrinterDevice& device,
                const PrintSettings& settings, const std::string& documentName, const PrintProgress& progress = {});

// Everything a file format needs to write the report.
struct FileOutput {
  Report& report;
  LayoutOptions layout;  // the format settings and clock of the report's layout
  PdfOptions pdf;        // the document properties of a PDF
  // Writes the run's data as an Excel workbook into the file (not
  // committing it); empty when the report's data cannot be had as a workbook.
  std::function<void(OutputFile& file)> workbook = {};
};

// One entry of the print-to-file formats: the name shown in the print
// dialog's list, the file extension, and the writer. The writer builds the
// file through an OutputFile: a temporary file in the target's folder,
// renamed over the target only when it is complete.
struct PrintFileFormat {
  std::string name;       // "PDF"
  std::string extension;  // "pdf"
  std::function<void(FileOutput& output, const PrintSettings& settings)> write;
};

// The formats offered, the default first. Adding a format is adding an
// entry to this table.
const std::vector<PrintFileFormat>& printFileFormats();
// The entry with this name; throws rs::Error for an unknown one.
const PrintFileFormat& printFileFormat(const std::string& name);
// The entry whose extension the file name ends in (any case), or nullptr:
// a name typed with its extension says the format, whatever the list shows.
const PrintFileFormat* printFileFormatOf(const std::string& filePath);

// Prints the report to settings.filePath in settings.fileFormat (the page
// range applies to page formats).
void printToFile(FileOutput& output, const PrintSettings& settings);

}  // namespace rs::reporting
