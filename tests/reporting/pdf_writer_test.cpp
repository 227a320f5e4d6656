// The PDF writer on real files, read back with poppler's tools.
#include "reporting/pdf_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"
#include "reporting/document.h"
#include "reporting/report_test_support.h"
#include "support/temp_dir.h"

namespace rs::reporting {
namespace {

// Runs a shell command and returns what it wrote to standard output, read in blocks of up to 4096
// bytes until fread gives 0. The exit status is dropped and a failed popen gives an empty string,
// so a tool that cannot run shows up as a failed text search in the test.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

// The bytes are searched as a std::string, which may hold zero bytes, so binary data in the PDF
// does not end the search early. Each search restarts one byte after the last hit, so overlapping
// hits would count too.
size_t count(const std::vector<uint8_t>& bytes, const std::string& what) {
  const std::string text(bytes.begin(), bytes.end());
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

const char* const kPortuguese = "Produção Conservação Peças ç ã õ á é í ó ú â ê ô à º ª";

// `rows` rows of 10 mm under a page header with a title, a logo, a grey box
// and a rule: 21 rows per A4 page.
struct Sample {
  db::RowSet rows;
  std::shared_ptr<Bitmap> logo;
  Report report;

  // The report's main.data gets the address of the rows member, so a Sample has to stay in place
  // while its report is used; the tests keep it as a local and do not copy it.
  explicit Sample(int rowCount) {
    std::vector<std::vector<db::Cell>> cells;
    for (int i = 0; i < rowCount; ++i)
      cells.push_back({std::string("Descrição ") + std::to_string(i + 1), 1234.5 * (i + 1)});
    // Row n weighs 1234.5 * n, so row 30 holds 37035, which the text test looks for as 37.035,000.
    rows = test::makeRows({{"DESCRICAO", db::FieldType::Text}, {"PESO", db::FieldType::Double}}, std::move(cells));
    // 3 x 2 pixels of three bytes each, 18 values in all.
    logo = std::make_shared<Bitmap>(Bitmap{3, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 9, 9, 9}});

    report.pageHeader.height = 40;
    Label title;
    title.box = {53.446, 3.44, 131.234, 0};
    title.font = {FontStyle::Bold, 14};
    title.text = "Rastreabilidade - Síntese de Desossa (Produção)";
    report.pageHeader.add(title);
    Label accents;
    accents.box = {2.381, 31.221, 0, 0};
    accents.font = {FontStyle::Italic, 9};
    accents.autoSize = true;
    accents.text = kPortuguese;
    report.pageHeader.add(accents);
    Image image;
    image.box = {2.117, 2.117, 47.89, 16.14};
    image.bitmap = logo;
    report.pageHeader.add(image);
    Shape grey;
    grey.box = {174.361, 32.808, 10.583, 6.35};
    grey.fill = Rgb::hex(0xEEEEEE);
    report.pageHeader.add(grey);
    Line rule;
    rule.box = {0, 39.688, 185.209, 0};
    report.pageHeader.add(rule);
    report.pageFooter.height = 20;

    report.main.data = &rows;
    report.main.detail.height = 10;
    DbText d;
    d.box = {0, 0, 60, 0};
    d.field = "DESCRICAO";
    report.main.detail.add(d);
    DbText w;
    w.box = {109.802, 0, 30, 0};
    w.field = "PESO";
    w.displayFormat = "#,0.000;-#,0.000";
    w.align = Align::Right;
    report.main.detail.add(w);
  }
};

// Noon on 31 January 2025: a TDateTime counts in days, so 0.5 adds twelve hours, which the PDF
// shows as 120000. With the date fixed, output can be compared byte for byte.
PdfOptions fixedDate() {
  PdfOptions o;
  o.creationDate = TDateTime(TDateTime::fromDate(2025, 1, 31).days() + 0.5);
  return o;
}

TEST(PdfWriter, FileShowsTheTextsWithPortugueseCharacters) {
  rs::test::TempDir dir;
  const std::string file = dir.file("relatório.pdf");
  Sample s(30);
  writePdfFile(s.report, file, {}, fixedDate());

  // The single quotes keep the path one shell word, and the final dash sends the text to standard
  // output, where run picks it up.
  const std::string text = run("pdftotext -enc UTF-8 '" + file + "' -");
  EXPECT_NE(text.find("Rastreabilidade - Síntese de Desossa (Produção)"), std::string::npos) << text;
  EXPECT_NE(text.find(kPortuguese), std::string::npos) << text;
  EXPECT_NE(text.find("Descrição 30"), std::string::npos) << text;
  // The display format with the default locale: ',' decimals, '.' thousands.
  EXPECT_NE(text.find("37.035,000"), std::string::npos) << text;

  const std::string info = run("pdfinfo '" + file + "'");
  // 30 rows at 21 a page: 21 on the first page, 9 on the second.
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size:       595.276 x 841.89 pts (A4)"), std::string::npos) << info;
  EXPECT_NE(info.find("Title:           Report"), std::string::npos) << info;
}

TEST(PdfWriter, SameInputGivesTheSameBytesInFileAndMemory) {
  rs::test::TempDir dir;
  Sample a(50), b(50);
  const std::vector<uint8_t> first = renderPdf(a.report, {}, fixedDate());
  const std::vector<uint8_t> second = renderPdf(b.report, {}, fixedDate());
  // Two empty results would also compare equal, so the size is checked first.
  ASSERT_GT(first.size(), 1000u);
  EXPECT_EQ(first, second);
  // The creation date is the one given; no time-based file identifier.
  EXPECT_EQ(count(first, "/CreationDate (D:20250131120000)"), 1u);
  EXPECT_EQ(count(first, "/ID"), 0u);

  // The same report is laid out a second time here, so this also shows that rendering it once does
  // not change what it gives next.
  writePdfFile(a.report, dir.file("a.pdf"), {}, fixedDate());
  std::ifstream in(dir.file("a.pdf"), std::ios::binary);
  const std::vector<uint8_t> fromFile{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(fromFile, first);
}

TEST(PdfWriter, PictureOnFivePagesIsStoredOnce) {
  Sample s(100);  // 5 pages
  PdfOptions o = fixedDate();
  o.compress = false;  // to count the drawing operators in the page contents
  const std::vector<uint8_t> pdf = renderPdf(s.report, {}, o);
  // The line end in the pattern keeps the page tree's /Type /Pages out of the count, and either
  // kind of line end is accepted. Four full pages take 84 of the 100 rows, the fifth the other 16.
  EXPECT_EQ(count(pdf, "/Type /Page\n") + count(pdf, "/Type /Page\r"), 5u);
  EXPECT_EQ(count(pdf, "/Subtype /Image"), 1u);
  // Do paints a stored image, so one image object is painted five times, once in each page header.
  EXPECT_EQ(count(pdf, " Do\n"), 5u);
  // Rules of 0.75 pt; the grey box filled in EEEEEE (0xEE / 255), then
  // black again for the texts.
  EXPECT_EQ(count(pdf, "0.75 w\n"), 5u);
  EXPECT_EQ(count(pdf, "0.93333 0.93333 0.93333 rg\n"), 5u);
  EXPECT_EQ(count(pdf, "0 0 0 rg\n"), 5u);
}

TEST(PdfWriter, SavingToAMissingFolderFails) {
  Sample s(1);
  EXPECT_THROW(writePdfFile(s.report, "/nonexistent-folder/x.pdf", {}, fixedDate()), IoError);
}

}  // namespace
}  // namespace rs::reporting
