#include "reporting/print_job.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "base/errors.h"
#include "base/path_text.h"
#include "reporting/output_file.h"

namespace rs::reporting {

namespace {

// Hands each page of the layout to the printer, `repeat` times.
class PrinterSink : public PageSink {
 public:
  PrinterSink(PrinterDevice& device, int repeat, int total, int& done, const PrintProgress& progress)
      : device_(device), repeat_(repeat), total_(total), done_(done), progress_(progress) {}

  void addPage(const Page& page, const ImageStore& images) override {
    if (cancelled) return;
    LaidOutPage p{page, images};
    for (int i = 0; i < repeat_ && !cancelled; ++i) {
      device_.printPage(p);
      ++done_;
      if (progress_ && !progress_(done_, total_, page.number)) cancelled = true;
    }
  }
  bool cancelled = false;

 private:
  PrinterDevice& device_;
  int repeat_;
  int total_;
  int& done_;
  const PrintProgress& progress_;
};

std::string csvCell(const std::string& v) {
  if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
  std::string q = "\"";
  for (char c : v) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// The printed lines of each page: the texts that share a baseline form one
// row, left to right, one cell each.
class CsvSink : public PageSink {
 public:
  explicit CsvSink(std::ofstream& out) : out_(out) {}
  void addPage(const Page& page, const ImageStore&) override {
    std::map<long, std::vector<const TextRun*>> lines;  // by baseline in hundredths of a mm
    for (const Primitive& item : page.items)
      if (const auto* t = std::get_if<TextRun>(&item); t && !t->text.empty())
        lines[std::lround(t->baseline() * 100)].push_back(t);
    for (auto& [baseline, runs] : lines) {
      std::stable_sort(runs.begin(), runs.end(),
                       [](const TextRun* a, const TextRun* b) { return a->textLeft() < b->textLeft(); });
      for (size_t i = 0; i < runs.size(); ++i) out_ << (i ? "," : "") << csvCell(runs[i]->text);
      out_ << "\r\n";
    }
  }

 private:
  std::ofstream& out_;
};

LayoutOptions rangeOf(const FileOutput& output, const PrintSettings& s) {
  LayoutOptions o = output.layout;
  o.firstPage = std::max(1, s.fromPage);
  if (s.toPage > 0) o.lastPage = s.toPage;
  return o;
}

void writePdf(FileOutput& output, const PrintSettings& settings) {
  OutputFile file(utf8ToPath(settings.filePath));
  PdfWriter writer(output.pdf);
  layoutReport(output.report, writer, rangeOf(output, settings));
  writer.saveTo(file);
  file.commit();
}

void writeWorkbook(FileOutput& output, const PrintSettings& settings) {
  if (!output.workbook) throw Error("This report cannot be written as a workbook");
  OutputFile file(utf8ToPath(settings.filePath));
  output.workbook(file);
  file.commit();
}

void writeCsv(FileOutput& output, const PrintSettings& settings) {
  OutputFile file(utf8ToPath(settings.filePath));
  std::ofstream out(file.tempPath(), std::ios::binary | std::ios::trunc);
  if (!out) throw IoError(formatMessage("Cannot create file \"%s\"", {settings.filePath}));
  CsvSink sink(out);
  layoutReport(output.report, sink, rangeOf(output, settings));
  out.close();
  if (!out) throw IoError(formatMessage("Cannot write file \"%s\"", {settings.filePath}));
  file.commit();
}

}  // namespace

bool printPages(const PageCache::LayoutRange& layout, int pageCount, PrinterDevice& device,
                const PrintSettings& settings, const std::string& documentName, const PrintProgress& progress) {
  const int first = std::max(1, settings.fromPage);
  const int last = settings.toPage > 0 ? std::min(settings.toPage, pageCount) : pageCount;
  const int copies = std::max(1, settings.copies);
  if (last < first) throw Error("There is no page to print in the range chosen");
  const int total = (last - first + 1) * copies;
  int done = 0;
  device.startDoc(documentName);
  try {
    const int passes = settings.collate ? copies : 1;
    for (int pass = 0; pass < passes; ++pass) {
      PrinterSink sink(device, settings.collate ? 1 : copies, total, done, progress);
      layout(sink, first, last, false);
      if (sink.cancelled) {
        device.abortDoc();
        return false;
      }
    }
    device.endDoc();
  } catch (...) {
    device.abortDoc();
    throw;
  }
  return true;
}

const std::vector<PrintFileFormat>& printFileFormats() {
  static const std::vector<PrintFileFormat> formats = {
      {"PDF", "pdf", writePdf},
      {"Pasta de trabalho do Excel", "xlsx", writeWorkbook},
      {"CSV", "csv", writeCsv},
  };
  return formats;
}

const PrintFileFormat& printFileFormat(const std::string& name) {
  for (const PrintFileFormat& f : printFileFormats())
    if (f.name == name) return f;
  throw Error("Unknown file format \"" + name + "\"");
}

const PrintFileFormat* printFileFormatOf(const std::string& filePath) {
  const std::string extension = utf8ToPath(filePath).extension().string();
  for (const PrintFileFormat& f : printFileFormats()) {
    if (extension.size() != f.extension.size() + 1) continue;
    if (std::equal(f.extension.begin(), f.extension.end(), extension.begin() + 1,
                   [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b); }))
      return &f;
  }
  return nullptr;
}

void printToFile(FileOutput& output, const PrintSettings& settings) {
  if (settings.filePath.empty()) throw Error("No file was chosen to print to");
  printFileFormat(settings.fileFormat).write(output, settings);
}

}  // namespace rs::reporting
