// A child report in a group header: it reads its own row set from the first
// row to the last at each printing, grows its band, continues over pages and
// keeps its own groups and sums. Page: 100 x 100 mm, no margins, page header
// "P <n>" and an empty page footer of 10 mm each, so a body of 80 mm, and
// every band 10 mm:
//
//   main:  process header "G1 <process>" with the child report below it
//          detail "<row name>", summary "TOTAL <rows>"
//   child: title "ENTRIES"
//          group on DESC: header "D <desc>", footer "TD <sum of W>"
//          detail "<name>", summary "TE <sum of W>"
//
// Child rows: x1 (W 1), x2 (2) under X; y1 (10), y2 (20), y3 (30) under Y,
// so TD 3 and TD 60, TE 63. The child alone is 110 mm tall.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "reporting/document.h"
#include "reporting/layout.h"
#include "reporting/report_test_support.h"

namespace rs::reporting {
namespace {

using Pages = std::vector<std::vector<std::string>>;

Label label(const char* text, double left = 0) {
  Label l;
  l.box = {left, 0, 20, 0};
  l.text = text;
  return l;
}

DbText dbText(const char* field, double left = 0) {
  DbText t;
  t.box = {left, 0, 30, 0};
  t.field = field;
  return t;
}

Sum sum(const char* field, const char* resetGroup) {
  Sum s;
  s.box = {20, 0, 20, 0};
  s.field = field;
  s.resetGroup = resetGroup;
  return s;
}

struct ChildFlags {
  bool reprint = false;
  bool keepTogether = false;
};

struct Fixture {
  db::RowSet mainRows;
  db::RowSet childRows;
  Report report;

  Fixture(std::vector<std::pair<std::string, std::string>> main, ChildFlags child, bool processReprint = false,
          bool emptyChild = false) {
    std::vector<std::vector<db::Cell>> cells;
    for (auto& [name, process] : main) cells.push_back({name, process, 1.0});
    mainRows = test::makeRows(
        {{"NAME", db::FieldType::Text}, {"PROCESS", db::FieldType::Text}, {"QTY", db::FieldType::Double}},
        std::move(cells));
    std::vector<std::vector<db::Cell>> entries;
    if (!emptyChild)
      entries = {{std::string("X"), std::string("x1"), 1.0},  {std::string("X"), std::string("x2"), 2.0},
                 {std::string("Y"), std::string("y1"), 10.0}, {std::string("Y"), std::string("y2"), 20.0},
                 {std::string("Y"), std::string("y3"), 30.0}};
    childRows = test::makeRows(
        {{"DESC", db::FieldType::Text}, {"NAME", db::FieldType::Text}, {"W", db::FieldType::Double}},
        std::move(entries));

    auto section = std::make_shared<Section>();
    section->data = &childRows;
    section->title.height = 10;
    section->title.add(label("ENTRIES"));
    Group& d = section->addGroup("desc", "DESC");
    d.reprintHeader = child.reprint;
    d.keepTogether = child.keepTogether;
    d.header.height = 10;
    d.header.add(label("D"));
    d.header.add(dbText("DESC", 20));
    d.footer.height = 10;
    d.footer.add(label("TD"));
    d.footer.add(sum("W", "desc"));
    section->detail.height = 10;
    section->detail.add(dbText("NAME"));
    section->summary.height = 10;
    section->summary.add(label("TE"));
    section->summary.add(sum("W", ""));

    report.page = {100, 100, 0, 0, 0, 0};
    report.pageHeader.height = 10;
    report.pageHeader.add(label("P"));
    SystemVariable page;
    page.box = {20, 0, 10, 0};
    report.pageHeader.add(page);
    report.pageFooter.height = 10;
    report.main.data = &mainRows;
    Group& g = report.main.addGroup("process", "PROCESS");
    g.newPage = true;
    g.reprintHeader = processReprint;
    g.header.height = 10;
    g.header.add(label("G1"));
    g.header.add(dbText("PROCESS", 20));
    SubReport sub;
    sub.box = {0, 10, 100, 0};
    sub.section = section;
    g.header.add(sub);
    report.main.detail.height = 10;
    report.main.detail.add(dbText("NAME"));
    report.main.summary.height = 10;
    report.main.summary.add(label("TOTAL"));
    report.main.summary.add(sum("QTY", ""));
  }
};

struct SubReportCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> mainRows;
  ChildFlags child;
  bool processReprint;
  Pages expected;
};

void PrintTo(const SubReportCase& c, std::ostream* os) { *os << c.name; }

class SubReportLayout : public ::testing::TestWithParam<SubReportCase> {};

TEST_P(SubReportLayout, LaysOutPages) {
  const SubReportCase& c = GetParam();
  Fixture f(c.mainRows, c.child, c.processReprint);
  EXPECT_EQ(test::allLines(layoutReport(f.report)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SubReportLayout,
    ::testing::Values(
        // Each process prints the whole list again, with sums restarted (TE
        // 63 both times, not 126). The list runs over to the next page, which
        // repeats no header: the process header is still being printed.
        SubReportCase{"ListPerProcessOverPages",
                      {{"a1", "A"}, {"b1", "B"}},
                      {},
                      false,
                      {{"P 1", "G1 A", "ENTRIES", "D X", "x1", "x2", "TD 3", "D Y", "y1"},
                       {"P 2", "y2", "y3", "TD 60", "TE 63", "a1"},
                       {"P 3", "G1 B", "ENTRIES", "D X", "x1", "x2", "TD 3", "D Y", "y1"},
                       {"P 4", "y2", "y3", "TD 60", "TE 63", "b1", "TOTAL 2"}}},
        // The child's own group repeats its header on the next page.
        SubReportCase{"ChildGroupRepeatsItsHeader",
                      {{"a1", "A"}},
                      {true, false},
                      false,
                      {{"P 1", "G1 A", "ENTRIES", "D X", "x1", "x2", "TD 3", "D Y", "y1"},
                       {"P 2", "D Y", "y2", "y3", "TD 60", "TE 63", "a1", "TOTAL 1"}}},
        // Y needs 50 mm and 20 are left after TD 3: kept together, it moves.
        SubReportCase{"ChildGroupKeptTogether",
                      {{"a1", "A"}},
                      {false, true},
                      false,
                      {{"P 1", "G1 A", "ENTRIES", "D X", "x1", "x2", "TD 3"},
                       {"P 2", "D Y", "y1", "y2", "y3", "TD 60", "TE 63", "a1", "TOTAL 1"}}},
        // A process header flagged for repeating comes back once its rows
        // run over (page 3), with its static elements only: no second list.
        SubReportCase{"RepeatedHeaderWithoutTheList",
                      {{"a1", "A"}, {"a2", "A"}, {"a3", "A"}, {"a4", "A"}, {"a5", "A"}, {"a6", "A"}},
                      {},
                      true,
                      {{"P 1", "G1 A", "ENTRIES", "D X", "x1", "x2", "TD 3", "D Y", "y1"},
                       {"P 2", "y2", "y3", "TD 60", "TE 63", "a1", "a2", "a3", "a4"},
                       {"P 3", "G1 A", "a5", "a6", "TOTAL 6"}}}));

TEST(SubReport, PlacedAtItsBoxAndContinuesAtTheTopOfTheBody) {
  Fixture f({{"a1", "A"}}, {});
  auto* sub = findElement<SubReport>(f.report, "");
  ASSERT_NE(sub, nullptr);
  sub->box.left = 5;
  const PageList pages = layoutReport(f.report);
  ASSERT_EQ(pages.pages.size(), 2u);
  // The title: band top 10 (below the page header) + the sub-report's top 10.
  const TextRun* title = test::findText(pages.pages[0], "ENTRIES");
  ASSERT_NE(title, nullptr);
  EXPECT_DOUBLE_EQ(title->left, 5);
  EXPECT_DOUBLE_EQ(title->top, 20);
  // On page 2 the list goes on right below the page header.
  const TextRun* y2 = test::findText(pages.pages[1], "y2");
  ASSERT_NE(y2, nullptr);
  EXPECT_DOUBLE_EQ(y2->left, 5);
  EXPECT_DOUBLE_EQ(y2->top, 10);
}

TEST(SubReport, EmptyChildLeavesTheBandAtItsHeight) {
  Fixture f({{"a1", "A"}}, {}, false, /*emptyChild=*/true);
  // The header is 10 mm: the detail row follows right under "G1 A".
  const PageList pages = layoutReport(f.report);
  EXPECT_EQ(test::allLines(pages), (Pages{{"P 1", "G1 A", "a1", "TOTAL 1"}}));
  EXPECT_DOUBLE_EQ(test::findText(pages.pages[0], "a1")->top, 20);
}

TEST(SubReport, BandKeepsTheRoomBelowTheSubReport) {
  Fixture f({{"a1", "A"}}, {});
  // Band of 14 mm with the sub-report's box ending at 11 (top 10, height 1):
  // 3 mm of the band remain below the list.
  Group& g = f.report.main.groups[0];
  g.header.height = 14;
  findElement<SubReport>(f.report, "")->box.height = 1;
  const PageList pages = layoutReport(f.report);
  ASSERT_EQ(pages.pages.size(), 2u);
  const TextRun* te = test::findText(pages.pages[1], "TE");
  const TextRun* a1 = test::findText(pages.pages[1], "a1");
  ASSERT_TRUE(te && a1);
  EXPECT_DOUBLE_EQ(a1->top, te->top + 10 + 3);
}

}  // namespace
}  // namespace rs::reporting

namespace rs::reporting {
namespace {

// A preview draws single pages on demand: each must come out exactly as in
// the full layout, although the pages before it were only paginated (sums,
// the child's position and the page numbers all carry over).
TEST(PageRange, SinglePagesMatchTheFullLayout) {
  Fixture f({{"a1", "A"}, {"b1", "B"}, {"b2", "B"}}, {true, false}, true);
  const PageList full = layoutReport(f.report);
  ASSERT_EQ(full.pages.size(), 4u);

  LayoutOptions countOnly;
  countOnly.lastPage = 0;
  PageList none;
  EXPECT_EQ(layoutReport(f.report, none, countOnly), 4);
  EXPECT_TRUE(none.pages.empty());

  for (int n = 1; n <= 4; ++n) {
    LayoutOptions one;
    one.firstPage = one.lastPage = n;
    PageList single;
    EXPECT_EQ(layoutReport(f.report, single, one), 4);
    ASSERT_EQ(single.pages.size(), 1u) << n;
    EXPECT_EQ(dumpPage(single.pages[0]), dumpPage(full.pages[static_cast<size_t>(n) - 1])) << n;
  }
}

}  // namespace
}  // namespace rs::reporting
