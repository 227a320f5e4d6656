#pragma once
// PDF output of laid-out pages, through libharu.
//
// Fonts are the base-14 Helvetica family (the Arial family of the document)
// with WinAnsi encoding: texts are converted from UTF-8 to Windows-1252, so
// Portuguese letters print as they are, and nothing is embedded. Each picture
// becomes one image object, however many pages draw it. The same pages with
// the same options give the same bytes: the creation date comes from the
// options, and no file identifier is written (libharu writes one only for
// encrypted files).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/date_time.h"
#include "reporting/layout.h"
#include "reporting/output_file.h"
#include "reporting/page.h"

namespace rs::reporting {

struct PdfOptions {
  std::string title = "Report";  // the document's title in its properties
  std::string creator;           // the application, in the document's properties
  // The producer, written instead of libharu's version text, so that every
  // build (Debian's libharu, the one compiled for Windows) writes the same
  // bytes for the same pages.
  std::string producer = "Haru Free PDF Library";
  TDateTime creationDate;        // written as the creation date (local time, no zone)
  bool compress = true;          // Flate-compressed page contents and images
};

// A PageSink that builds a PDF document page by page. libharu keeps the
// document in memory (compressed) until it is saved; the pages themselves are
// not kept. Errors of libharu throw rs::Error with libharu's error code.
class PdfWriter : public PageSink {
 public:
  explicit PdfWriter(const PdfOptions& options = {});
  ~PdfWriter() override;
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  void addPage(const Page& page, const ImageStore& images) override;

  // Completes the document and hands its bytes to `out`, in order, in
  // pieces. The writer takes no more pages afterwards.
  void save(const std::function<void(const uint8_t* data, size_t size)>& out);
  std::vector<uint8_t> saveToMemory();
  // Writes the document into `out`'s temporary file; committing is the
  // caller's (so several outputs can be committed together). Throws
  // rs::IoError when the file cannot be written.
  void saveTo(OutputFile& out);
  // Writes the document to the file at `path` (UTF-8) through an
  // OutputFile: the previous file stays as it was until the new one is
  // complete. Throws rs::IoError when the file cannot be written.
  void saveToFile(const std::string& path);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Lays the report out straight into a PDF (one page in memory at a time).
std::vector<uint8_t> renderPdf(Report& report, const LayoutOptions& layout = {}, const PdfOptions& pdf = {});
void writePdfFile(Report& report, const std::string& path, const LayoutOptions& layout = {},
                  const PdfOptions& pdf = {});

}  // namespace rs::reporting
