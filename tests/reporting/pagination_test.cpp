// Pagination and grouping on the page model. Every case lays out one small
// document on a 100 x 100 mm page without margins:
//
//   page header   10 mm   "P <page number>"
//   process group header 10 mm "G1 <process>"   (footer: none)
//   date group header    10 mm "G2 <date>"
//   detail               10 mm "<row name>"
//   date group footer    10 mm "T2 <sum of QTY since the date began>"
//   summary              10 mm "TOTAL <sum of QTY over the report>"
//   page footer   10 mm   (nothing printed)
//
// so the body of a page holds exactly 8 bands. Expected pages are the lines
// of text top to bottom.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "reporting/document.h"
#include "reporting/layout.h"
#include "reporting/report_test_support.h"

namespace rs::reporting {
namespace {

struct Row {
  const char* name;
  const char* process;
  const char* date;
  double qty = 1;
};

struct Flags {
  bool newPage = true;
  bool reprint = false;
  bool keepTogether = false;
};

using Pages = std::vector<std::vector<std::string>>;

struct PaginationCase {
  const char* name;
  std::vector<Row> rows;
  Flags process;
  Flags date;
  Pages expected;
};

void PrintTo(const PaginationCase& c, std::ostream* os) { *os << c.name; }

// The real report's settings: a new page for each process (header not
// repeated) and for each date (header repeated).
constexpr Flags kProcess{true, false, false};
constexpr Flags kDate{true, true, false};

std::vector<Row> rowsOf(const char* process, const char* date, std::initializer_list<const char*> names) {
  std::vector<Row> out;
  for (const char* n : names) out.push_back({n, process, date});
  return out;
}

std::vector<Row> concat(std::initializer_list<std::vector<Row>> parts) {
  std::vector<Row> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Label label(const char* text, double left, double width) {
  Label l;
  l.box = {left, 0, width, 0};
  l.text = text;
  return l;
}

DbText dbText(const char* field, double left, double width) {
  DbText t;
  t.box = {left, 0, width, 0};
  t.field = field;
  return t;
}

Sum sum(const char* field, const char* resetGroup) {
  Sum s;
  s.box = {20, 0, 20, 0};
  s.field = field;
  s.resetGroup = resetGroup;
  s.displayFormat = "#,0;-#,0";
  return s;
}

Report makeReport(const db::RowSet& rows, Flags process, Flags date) {
  Report r;
  r.page = {100, 100, 0, 0, 0, 0};
  r.pageHeader.height = 10;
  r.pageHeader.add(label("P", 0, 10));
  SystemVariable page;
  page.box = {10, 0, 10, 0};
  r.pageHeader.add(page);
  r.pageFooter.height = 10;

  r.main.data = &rows;
  Group& g1 = r.main.addGroup("process", "PROCESS");
  g1.newPage = process.newPage;
  g1.reprintHeader = process.reprint;
  g1.keepTogether = process.keepTogether;
  g1.header.height = 10;
  g1.header.add(label("G1", 0, 10));
  g1.header.add(dbText("PROCESS", 10, 20));

  Group& g2 = r.main.addGroup("date", "DATE");
  g2.newPage = date.newPage;
  g2.reprintHeader = date.reprint;
  g2.keepTogether = date.keepTogether;
  g2.header.height = 10;
  g2.header.add(label("G2", 0, 10));
  g2.header.add(dbText("DATE", 10, 20));
  g2.footer.height = 10;
  g2.footer.add(label("T2", 0, 10));
  g2.footer.add(sum("QTY", "date"));

  r.main.detail.height = 10;
  r.main.detail.add(dbText("NAME", 0, 30));
  r.main.summary.height = 10;
  r.main.summary.add(label("TOTAL", 0, 20));
  r.main.summary.add(sum("QTY", ""));
  return r;
}

db::RowSet toRowSet(const std::vector<Row>& rows) {
  std::vector<std::vector<db::Cell>> cells;
  for (const Row& r : rows)
    cells.push_back({std::string(r.name), std::string(r.process), std::string(r.date), r.qty});
  return test::makeRows({{"NAME", db::FieldType::Text},
                         {"PROCESS", db::FieldType::Text},
                         {"DATE", db::FieldType::Text},
                         {"QTY", db::FieldType::Double}},
                        std::move(cells));
}

class Pagination : public ::testing::TestWithParam<PaginationCase> {};

TEST_P(Pagination, LaysOutPages) {
  const PaginationCase& c = GetParam();
  const db::RowSet rows = toRowSet(c.rows);
  Report report = makeReport(rows, c.process, c.date);
  const PageList pages = layoutReport(report);
  EXPECT_EQ(test::allLines(pages), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, Pagination,
    ::testing::Values(
        // Process and date both change at b1: one page break, and the two
        // headers follow each other on the new page.
        PaginationCase{"TwoProcessesEachStartAPage",
                       concat({rowsOf("A", "d1", {"a1"}), rowsOf("B", "d1", {"b1"})}),
                       kProcess,
                       kDate,
                       {{"P 1", "G1 A", "G2 d1", "a1", "T2 1"},
                        {"P 2", "G1 B", "G2 d1", "b1", "T2 1", "TOTAL 2"}}},
        // A new date in the same process starts a page under its own header;
        // the process header is not printed again.
        PaginationCase{"NewDateStartsAPage",
                       concat({rowsOf("A", "d1", {"a1"}), rowsOf("A", "d2", {"a2"})}),
                       kProcess,
                       kDate,
                       {{"P 1", "G1 A", "G2 d1", "a1", "T2 1"}, {"P 2", "G2 d2", "a2", "T2 1", "TOTAL 2"}}},
        // Without new-page groups the bands flow: process B's header is the
        // 8th and last band of page 1 and its first date begins page 2 (a
        // header may end a page; nothing repeats it, as it is not flagged).
        PaginationCase{"GroupsWithoutNewPageFlow",
                       concat({rowsOf("A", "d1", {"a1"}), rowsOf("A", "d2", {"a2"}), rowsOf("B", "d1", {"b1"})}),
                       {false, false, false},
                       {false, false, false},
                       {{"P 1", "G1 A", "G2 d1", "a1", "T2 1", "G2 d2", "a2", "T2 1", "G1 B"},
                        {"P 2", "G2 d1", "b1", "T2 1", "TOTAL 3"}}},
        // Seven rows of one date: page 1 takes six; page 2 repeats the date
        // header (flagged) but not the process header (not flagged).
        PaginationCase{"DateOverPagesRepeatsItsHeader",
                       rowsOf("A", "d1", {"r1", "r2", "r3", "r4", "r5", "r6", "r7"}),
                       kProcess,
                       kDate,
                       {{"P 1", "G1 A", "G2 d1", "r1", "r2", "r3", "r4", "r5", "r6"},
                        {"P 2", "G2 d1", "r7", "T2 7", "TOTAL 7"}}},
        PaginationCase{"HeaderNotRepeatedWhenNotFlagged",
                       rowsOf("A", "d1", {"r1", "r2", "r3", "r4", "r5", "r6", "r7"}),
                       kProcess,
                       {true, false, false},
                       {{"P 1", "G1 A", "G2 d1", "r1", "r2", "r3", "r4", "r5", "r6"},
                        {"P 2", "r7", "T2 7", "TOTAL 7"}}},
        // Both flagged: repeated outermost first.
        PaginationCase{"BothHeadersRepeated",
                       rowsOf("A", "d1", {"r1", "r2", "r3", "r4", "r5", "r6", "r7"}),
                       {true, true, false},
                       kDate,
                       {{"P 1", "G1 A", "G2 d1", "r1", "r2", "r3", "r4", "r5", "r6"},
                        {"P 2", "G1 A", "G2 d1", "r7", "T2 7", "TOTAL 7"}}},
        // The footer alone does not fit: it moves, and the date is still
        // open there, so its header is repeated above it.
        PaginationCase{"FooterOnNextPageUnderRepeatedHeader",
                       rowsOf("A", "d1", {"r1", "r2", "r3", "r4", "r5", "r6"}),
                       kProcess,
                       kDate,
                       {{"P 1", "G1 A", "G2 d1", "r1", "r2", "r3", "r4", "r5", "r6"},
                        {"P 2", "G2 d1", "T2 6", "TOTAL 6"}}},
        // Sums restart with each date, also in another process; the total
        // adds every row: 2+3, 5, 7, 17 (and is not reset by any group).
        PaginationCase{"SumsRestartAtTheirGroup",
                       {{"a1", "A", "d1", 2}, {"a2", "A", "d1", 3}, {"b1", "A", "d2", 5}, {"c1", "B", "d1", 7}},
                       kProcess,
                       {false, true, false},
                       {{"P 1", "G1 A", "G2 d1", "a1", "a2", "T2 5", "G2 d2", "b1", "T2 5"},
                        {"P 2", "G1 B", "G2 d1", "c1", "T2 7", "TOTAL 17"}}}));

INSTANTIATE_TEST_SUITE_P(
    KeepTogether, Pagination,
    ::testing::Values(
        // Date d2 needs 50 mm (header, 3 rows, footer); 20 mm are left on
        // page 1, so the whole date starts page 2.
        PaginationCase{"GroupMovesToTheNextPage",
                       concat({rowsOf("A", "d1", {"a1", "a2", "a3"}), rowsOf("A", "d2", {"b1", "b2", "b3"})}),
                       kProcess,
                       {false, true, true},
                       {{"P 1", "G1 A", "G2 d1", "a1", "a2", "a3", "T2 3"},
                        {"P 2", "G2 d2", "b1", "b2", "b3", "T2 3", "TOTAL 6"}}},
        // The same data without keep-together: d2 splits after b1.
        PaginationCase{"WithoutItTheGroupSplits",
                       concat({rowsOf("A", "d1", {"a1", "a2", "a3"}), rowsOf("A", "d2", {"b1", "b2", "b3"})}),
                       kProcess,
                       {false, true, false},
                       {{"P 1", "G1 A", "G2 d1", "a1", "a2", "a3", "T2 3", "G2 d2", "b1"},
                        {"P 2", "G2 d2", "b2", "b3", "T2 3", "TOTAL 6"}}},
        // d2 needs 90 mm, more than an empty page holds (80): it cannot be
        // kept together, so it flows from where it is.
        PaginationCase{"TooTallGroupFlows",
                       concat({rowsOf("A", "d1", {"a1", "a2"}),
                               rowsOf("A", "d2", {"b1", "b2", "b3", "b4", "b5", "b6", "b7"})}),
                       kProcess,
                       {false, true, true},
                       {{"P 1", "G1 A", "G2 d1", "a1", "a2", "T2 2", "G2 d2", "b1", "b2"},
                        {"P 2", "G2 d2", "b3", "b4", "b5", "b6", "b7", "T2 7", "TOTAL 9"}}}));

TEST(Layout, EmptyMainRowSetGivesOneBlankPage) {
  const db::RowSet rows = toRowSet({});
  Report report = makeReport(rows, kProcess, kDate);
  const PageList pages = layoutReport(report);
  ASSERT_EQ(pages.pages.size(), 1u);
  // Not even the page header and footer.
  EXPECT_TRUE(pages.pages[0].items.empty());
  EXPECT_EQ(pages.pages[0].number, 1);
  EXPECT_EQ(pages.pages[0].widthMm, 100);
}

TEST(Layout, UnknownNamesAreErrors) {
  const db::RowSet rows = toRowSet(rowsOf("A", "d1", {"a1"}));
  {
    Report report = makeReport(rows, kProcess, kDate);
    report.main.detail.add(dbText("NO_SUCH_FIELD", 0, 10));
    PageList pages;
    EXPECT_THROW(layoutReport(report, pages), Error);
  }
  {
    Report report = makeReport(rows, kProcess, kDate);
    report.main.summary.add(sum("QTY", "no such group"));
    PageList pages;
    EXPECT_THROW(layoutReport(report, pages), Error);
  }
}

}  // namespace
}  // namespace rs::reporting
