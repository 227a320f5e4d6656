// Printing apart from the dialog and the device: the pages, copies and
// collation sent to a printer, cancel and printer failures, and printing to
// a file in each format of the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "reporting/numbered_pages.h"
#include "reporting/print_job.h"
#include "support/temp_dir.h"

namespace rs::reporting {
namespace {

// What reached the printer: one entry per call, pages by number.
class SpoolRecord : public PrinterDevice {
 public:
  void startDoc(const std::string& name) override { calls.push_back("start " + name); }
  void printPage(const LaidOutPage& page) override {
    // Thrown before the page is recorded, so a page that failed does not appear in calls.
    if (page.page.number == failOnPage) throw Error("The printer failed (EndPage, system error 5)");
    calls.push_back(std::to_string(page.page.number));
  }
  void endDoc() override { calls.push_back("end"); }
  void abortDoc() noexcept override { calls.push_back("abort"); }
  std::vector<std::string> calls;
  // Pages are numbered from 1, so 0 lets every page through.
  int failOnPage = 0;
};

PageCache::LayoutRange rangeOf(Report& report) {
  return layoutRangeOf(report);
}

using Calls = std::vector<std::string>;

// Runs each case on a four-page document and compares the whole sequence of device calls, so the
// order of sheets counts as well as their number.
TEST(PrintPages, RangeCopiesAndCollation) {
  struct Case {
    int from, to, copies;
    bool collate;
    Calls expected;
  };
  // A toPage of 0 prints through the last page, as the first case shows. With two copies of pages
  // 1 and 2, collating gives 1 2 1 2 and not collating gives 1 1 2 2.
  const Case cases[] = {
      {1, 0, 1, true, {"start Report", "1", "2", "3", "4", "end"}},
      {2, 3, 1, true, {"start Report", "2", "3", "end"}},
      {3, 99, 1, true, {"start Report", "3", "4", "end"}},  // a range past the end stops at the last page
      {1, 2, 2, true, {"start Report", "1", "2", "1", "2", "end"}},
      {1, 2, 2, false, {"start Report", "1", "1", "2", "2", "end"}},
  };
  auto doc = test::numberedPages(4);
  for (const Case& c : cases) {
    SpoolRecord device;
    PrintSettings s;
    s.fromPage = c.from;
    s.toPage = c.to;
    s.copies = c.copies;
    s.collate = c.collate;
    std::vector<int> sheets;
    // The callback runs once per sheet and returns true to go on. Its total counts sheets, copies
    // included: pages 1 to 2 in two copies make 4. That is the length of the expected calls less
    // the start and end entries.
    EXPECT_TRUE(printPages(rangeOf(*doc.report), 4, device, s, "Report", [&](int done, int total, int) {
      sheets.push_back(done);
      EXPECT_EQ(total, static_cast<int>(c.expected.size()) - 2);
      return true;
    }));
    EXPECT_EQ(device.calls, c.expected) << c.from << ".." << c.to << " x" << c.copies;
    EXPECT_EQ(static_cast<int>(sheets.size()), static_cast<int>(c.expected.size()) - 2);
  }
}

TEST(PrintPages, CancelAndPrinterFailureAbortTheJob) {
  auto doc = test::numberedPages(5);
  SpoolRecord cancelled;
  // The callback returns false when done reaches 2, after page 2 has gone to the printer, so the
  // job is aborted before page 3. A cancel is reported by the return value, a printer failure by
  // an exception.
  EXPECT_FALSE(printPages(rangeOf(*doc.report), 5, cancelled, PrintSettings{}, "Report",
                          [](int done, int, int) { return done < 2; }));
  EXPECT_EQ(cancelled.calls, (Calls{"start Report", "1", "2", "abort"}));

  SpoolRecord failing;
  // The device throws on page 3. The job is aborted first and the error still reaches the caller,
  // with no end entry in between.
  failing.failOnPage = 3;
  EXPECT_THROW(printPages(rangeOf(*doc.report), 5, failing, PrintSettings{}, "Report"), Error);
  EXPECT_EQ(failing.calls, (Calls{"start Report", "1", "2", "abort"}));

  SpoolRecord empty;
  PrintSettings backwards;
  backwards.fromPage = 4;
  backwards.toPage = 2;
  EXPECT_THROW(printPages(rangeOf(*doc.report), 5, empty, backwards, "Report"), Error);
  // The range 4 to 2 is refused before startDoc, so there is not even an abort to record.
  EXPECT_TRUE(empty.calls.empty()) << "nothing reaches the printer for an empty range";
}

// Binary mode keeps the CR LF line ends that the CSV check compares.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PrintToFile, PdfIsTheWritersDocumentAndCsvThePrintedLines) {
  ASSERT_EQ(printFileFormats().front().name, "PDF") << "PDF is the default format";
  rs::test::TempDir dir;
  auto doc = test::numberedPages(6);
  LayoutOptions layout;
  // The document is rendered twice, once by printToFile and once by renderPdf below, so the clock
  // and the creation date are both fixed; a moving time could make the bytes differ.
  layout.clock = [] { return TDateTime::fromDate(2025, 3, 14); };
  PdfOptions pdf;
  pdf.creationDate = TDateTime::fromDate(2025, 3, 14);
  FileOutput output{*doc.report, layout, pdf};

  PrintSettings s;
  s.toFile = true;
  s.fileFormat = "PDF";
  s.filePath = (dir.path() / "relatorio.pdf").string();
  printToFile(output, s);
  const auto expected = renderPdf(*doc.report, layout, pdf);
  EXPECT_EQ(readFile(s.filePath), std::string(expected.begin(), expected.end()));

  s.fileFormat = "CSV";
  s.filePath = (dir.path() / "relatorio.csv").string();
  // The page range applies to CSV output as well: only pages 5 and 6 are written. Texts on the
  // same printed line become fields of one record, as in Linha 5,Marca, and each line ends in CR
  // LF.
  s.fromPage = 5;
  s.toPage = 6;
  printToFile(output, s);
  EXPECT_EQ(readFile(s.filePath), "Linha 5,Marca\r\n5\r\nLinha 6\r\n6\r\n");

  // XLS is not in the format table, so it is an error and not a fallback to another format.
  s.fileFormat = "XLS";
  EXPECT_THROW(printToFile(output, s), Error);
}

TEST(PrintToFile, TheWorkbookComesFromTheRunsOwnWriterAndOnlyWhenTheRunHasOne) {
  const std::vector<std::string> offered = [] {
    std::vector<std::string> names;
    for (const PrintFileFormat& f : printFileFormats()) names.push_back(f.name + " (*." + f.extension + ")");
    return names;
  }();
  EXPECT_EQ(offered, (std::vector<std::string>{"PDF (*.pdf)", "Pasta de trabalho do Excel (*.xlsx)", "CSV (*.csv)"}));

  rs::test::TempDir dir;
  auto doc = test::numberedPages(1);
  // The third format needs the workbook callback, which is left unset here. The call has to fail
  // without leaving a file at the target path.
  FileOutput output{*doc.report, {}, {}};
  PrintSettings s;
  s.toFile = true;
  s.fileFormat = "Pasta de trabalho do Excel";
  s.filePath = (dir.path() / "relatorio.xlsx").string();
  EXPECT_THROW(printToFile(output, s), Error) << "a report without the run's data has no workbook";
  EXPECT_FALSE(std::filesystem::exists(s.filePath));

  // The callback writes to the temporary path it is handed, and printToFile then delivers the
  // content under filePath. The stream is a temporary object, so it is flushed and closed before
  // the callback returns.
  output.workbook = [](OutputFile& file) { std::ofstream(file.tempPath(), std::ios::binary) << "PK workbook"; };
  printToFile(output, s);
  EXPECT_EQ(readFile(s.filePath), "PK workbook");
}

// Only the last extension counts, in either letter case and after either kind of path separator:
// sintese.XLSX finds the workbook format, while sintese.pdf.txt finds none.
TEST(PrintToFile, ATypedExtensionNamesTheFormat) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\Relatorios\\sintese.pdf", "PDF"},
      {"sintese.XLSX", "Pasta de trabalho do Excel"},
      {"pasta/sintese.Csv", "CSV"},
      {"sintese", ""},
      {"sintese.xls", ""},
      {"sintese.pdf.txt", ""},
  };
  for (const auto& [path, format] : cases) {
    const PrintFileFormat* f = printFileFormatOf(path);
    // No match is a null pointer, written as an empty string in the table of cases.
    EXPECT_EQ(f ? f->name : std::string(), format) << path;
  }
}

TEST(PrintToFile, AFailedWriteLeavesTheEarlierFileWhole) {
  rs::test::TempDir dir;
  const auto target = dir.path() / "relatorio.pdf";
  { std::ofstream(target) << "earlier report"; }
  auto doc = test::numberedPages(2);
  // A field that the rows do not have makes the layout throw, so the write fails while an earlier
  // file already stands at the target path.
  DbText broken;
  broken.field = "NO_SUCH_FIELD";
  doc.report->main.detail.add(broken);
  FileOutput output{*doc.report, {}, {}};
  PrintSettings s;
  s.filePath = target.string();
  EXPECT_THROW(printToFile(output, s), Error);
  EXPECT_EQ(readFile(target), "earlier report");
  // and no temporary file beside it
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator{}), 1);
}

}  // namespace
}  // namespace rs::reporting
